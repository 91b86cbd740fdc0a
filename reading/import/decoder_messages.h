// The decoder libraries' warnings and errors (Leptonica's own, libpng's,
// libjpeg's, libtiff's) are taken through their message handlers, never from
// standard error: while a DecoderMessages lives, every message a library
// gives on that thread is kept in it, so that a failure can carry the text in
// its own one line, and decodes on other threads go on side by side. The
// handlers that the libraries only offer process-wide (Leptonica's, libtiff's)
// are installed once and hand a message to the collector of the thread that
// decodes; a message on a thread without one is dropped, so that no decoder
// text ever reaches standard error. libpng and libjpeg take their handlers
// per decode (decode_png.cpp, decode_jpeg.cpp) and report here too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro::import {

class DecoderMessages {
 public:
  // Starts collecting on the calling thread (an outer collector on the same
  // thread waits until this one is gone).
  DecoderMessages();
  ~DecoderMessages();
  DecoderMessages(const DecoderMessages&) = delete;
  DecoderMessages& operator=(const DecoderMessages&) = delete;

  // What was caught so far, lines joined by "; ", at most kMaxCaughtChars
  // characters (then "...").
  std::string Finish() const;

  // Hands one message to the calling thread's collector; dropped when the
  // thread has none. Line ends are taken off; empty messages are ignored.
  static void Report(std::string_view message);

 private:
  std::string text_;
  DecoderMessages* outer_ = nullptr;
};

// The most of the decoders' text kept for a message.
inline constexpr size_t kMaxCaughtChars = 200;

}  // namespace tessaro::import
