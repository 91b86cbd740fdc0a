#include "reading/import/decoder_messages.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace tessaro::import {
namespace {

// The collector of this thread's decode, if one runs.
thread_local DecoderMessages* current = nullptr;

// Held text is cut well beyond what a message shows, so that a decoder that
// warns for every row of a damaged picture costs no memory.
constexpr size_t kMaxHeldChars = 4 * kMaxCaughtChars;

void FromLeptonica(const char* text) { DecoderMessages::Report(text ? text : ""); }

void FromTiff(thandle_t, const char* module, const char* format, va_list arguments) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  DecoderMessages::Report(module && *module ? std::string(module) + ": " + text : text);
}

// Leptonica and libtiff keep one handler each for the whole process; they
// are set once, before the first decode. libtiff's plain handlers (which
// Leptonica may set too) print nothing; its extended ones report here.
void InstallProcessHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    leptSetStderrHandler(&FromLeptonica);
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandlerExt(&FromTiff);
    TIFFSetWarningHandlerExt(&FromTiff);
  });
}

}  // namespace

DecoderMessages::DecoderMessages() : outer_(current) {
  InstallProcessHandlers();
  current = this;
}

DecoderMessages::~DecoderMessages() { current = outer_; }

void DecoderMessages::Report(std::string_view message) {
  DecoderMessages* collector = current;
  if (collector == nullptr) return;
  std::string& text = collector->text_;
  // One message may hold several lines; each is one item of the text.
  size_t start = 0;
  while (start < message.size() && text.size() < kMaxHeldChars) {
    size_t end = message.find('\n', start);
    if (end == std::string_view::npos) end = message.size();
    std::string_view line = message.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) {
      if (!text.empty()) text += "; ";
      text += line;
    }
    start = end + 1;
  }
}

std::string DecoderMessages::Finish() const {
  if (text_.size() > kMaxCaughtChars) return text_.substr(0, kMaxCaughtChars) + "...";
  return text_;
}

}  // namespace tessaro::import
