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

// A computation that would divide by zero or produce a value that is not a
// finite number (the arithmetic of Tessaro never lets NaN or infinity pass).
class NumericError : public TessaroError {
 public:
  using TessaroError::TessaroError;
};

}  // namespace tessaro
