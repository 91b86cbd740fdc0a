// Where diagnostic lines go. The pipeline writes whole lines (no line end in
// the text) to a ConsoleSink that its caller provides: standard output in the
// window program, standard error or nothing in the command-line reader, a
// buffer in tests.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void WriteLine(std::string_view line) = 0;
};

// Writes each line with "\n" to a stream; a failed write raises IoError.
class StreamConsole final : public ConsoleSink {
 public:
  explicit StreamConsole(std::ostream& out, std::string name = "standard output");
  void WriteLine(std::string_view line) override;

 private:
  std::ostream& out_;
  std::string name_;
};

// Keeps every line; for tests and for callers that report later.
class BufferConsole final : public ConsoleSink {
 public:
  void WriteLine(std::string_view line) override { lines_.emplace_back(line); }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::string Text() const;  // every line followed by "\n"
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

class NullConsole final : public ConsoleSink {
 public:
  void WriteLine(std::string_view) override {}
};

}  // namespace tessaro
