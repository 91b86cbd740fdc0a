#include "reading/import/decoder_messages.h"

#include <unistd.h>

#include <iostream>

namespace tessaro::import {

std::mutex& StandardErrorMutex() {
  static std::mutex lock;  // guards the one file descriptor 2 of the process
  return lock;
}

DecoderMessages::DecoderMessages() : lock_(StandardErrorMutex()) {
  std::cerr.flush();
  std::fflush(stderr);
  caught_ = std::tmpfile();
  if (caught_ == nullptr) return;  // no capture: the messages go where they always went
  saved_ = ::dup(2);
  if (saved_ < 0 || ::dup2(fileno(caught_), 2) < 0) {
    if (saved_ >= 0) ::close(saved_);
    saved_ = -1;
    std::fclose(caught_);
    caught_ = nullptr;
  }
}

DecoderMessages::~DecoderMessages() { Finish(); }

std::string DecoderMessages::Finish() {
  if (caught_ == nullptr) return text_;
  std::fflush(stderr);
  ::dup2(saved_, 2);
  ::close(saved_);
  std::rewind(caught_);
  std::string line;
  int c;
  size_t kept = 0;
  while ((c = std::fgetc(caught_)) != EOF && kept < 64 * kMaxCaughtChars) {
    ++kept;
    if (c == '\n') {
      if (!line.empty()) text_ += (text_.empty() ? "" : "; ") + line;
      line.clear();
    } else if (c != '\r') {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) text_ += (text_.empty() ? "" : "; ") + line;
  if (text_.size() > kMaxCaughtChars) text_ = text_.substr(0, kMaxCaughtChars) + "...";
  std::fclose(caught_);
  caught_ = nullptr;
  return text_;
}

}  // namespace tessaro::import
