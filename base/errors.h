// Error types of Tessaro. An error ends the command in progress; the front
// (window or command line) shows what() to the user.
#pragma once

#include <stdexcept>
#include <string>

namespace tessaro {

class TessaroError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be created, opened, read or written. what() is
// "<file>: <system error text>".
class IoError : public TessaroError {
 public:
  IoError(const std::string& file, const std::string& systemText)
      : TessaroError(file + ": " + systemText), file_(file), systemText_(systemText) {}
  const std::string& File() const { return file_; }
  const std::string& SystemText() const { return systemText_; }

 private:
  std::string file_;
  std::string systemText_;
};

// A read that cannot go on: what kind of failure, and its detail, which is
// what() and the text the user is shown. The core throws it where a scan
// cannot be read; every front catches it for that scan and goes on with the
// next one. A read that went on with doubt is no error: its outcome says so
// (reading/read_scan.h). Cancelled passes through the reading unchanged, to
// the front that asked for it.
class ReadError : public TessaroError {
 public:
  enum class Kind {
    Missing,      // no such file
    Unreadable,   // the file exists but cannot be read
    Undecodable,  // not a picture that can be decoded and imported
    NotProper,    // not a proper two-colour scan
    OverLimit,    // the file or the picture over a limit (image/limits.h)
    Cancelled,    // the person (or the program ending) stopped the read
  };
  ReadError(Kind kind, const std::string& detail) : TessaroError(detail), kind_(kind) {}
  Kind GetKind() const { return kind_; }

 private:
  Kind kind_;
};

// A computation that would divide by zero or produce a value that is not a
// finite number (the arithmetic of Tessaro never lets NaN or infinity pass).
class NumericError : public TessaroError {
 public:
  using TessaroError::TessaroError;
};

}  // namespace tessaro
