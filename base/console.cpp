/*
 * Console sinks that send lines to a stream or join stored ones.
 */
#include "base/console.h"

#include "base/errors.h"

namespace tessaro {

StreamConsole::StreamConsole(std::ostream& out, std::string name)
    : out_(out), name_(std::move(name)) {}

void StreamConsole::WriteLine(std::string_view line) {
  out_ << line << '\n';
  // Pushes buffered bytes out now, so the check below sees their failure too.
  out_.flush();
  if (!out_) throw IoError(name_, "write failed");
}

std::string BufferConsole::Text() const {
  std::string all;
  for (const auto& l : lines_) {
    all += l;
    all += '\n';
  }
  return all;
}

}  // namespace tessaro
