// The decoder libraries under Leptonica (libpng, libjpeg, libtiff, ...)
// write their warnings and errors straight to standard error, where they
// would stand beside the reader's own one line per file. While one of these
// objects lives, file descriptor 2 goes to a temporary file instead; the
// text caught there is handed back so that a failure can carry it in its own
// message. Standard error is one per process, so decoding with the capture
// is serialised by a process-wide lock. A line that another thread writes to
// standard error during a capture is caught with the decoder's text, so the
// fronts write their own lines holding StandardErrorMutex().
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace tessaro::import {

class DecoderMessages {
 public:
  DecoderMessages();
  ~DecoderMessages();
  DecoderMessages(const DecoderMessages&) = delete;
  DecoderMessages& operator=(const DecoderMessages&) = delete;

  // Ends the capture (once) and gives what was caught, lines joined by "; ",
  // at most kMaxCaughtChars characters.
  std::string Finish();

 private:
  std::unique_lock<std::mutex> lock_;
  std::FILE* caught_ = nullptr;
  int saved_ = -1;
  std::string text_;
};

// The lock of the process's standard error that a capture holds. A front
// that writes standard error while other threads may decode holds it too.
std::mutex& StandardErrorMutex();

// The most of the decoders' text kept for a message.
inline constexpr size_t kMaxCaughtChars = 200;

}  // namespace tessaro::import
