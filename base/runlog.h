// The run log and its stopwatch.
//
// Every line goes first to the log file (appended, CR LF line ends, the file
// opened and closed for each line) and then, once the file is closed, to the
// console sink. An empty log name means "no log file": lines go to the
// console only (the command-line reader without --log).
// The clock gives the local time of day in whole milliseconds since midnight
// (0 .. 86399999); tests pass their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/console.h"

namespace tessaro {

class RunLog {
 public:
  using Clock = std::function<int32_t()>;

  explicit RunLog(ConsoleSink& console, Clock clock = &LocalTimeOfDayMs);

  void SetLogName(std::string name);
  const std::string& LogName() const { return LogName_; }

  // Appends text as one line to the file, then writes it to the console.
  // Throws IoError (file name and system text) when the file cannot be
  // created, opened or written; the console then gets nothing.
  void LogLine(std::string_view text);

  // Empty text restarts the stopwatch and writes nothing; otherwise logs
  // "<text> = <elapsed> ms" (negative across midnight).
  void LogTime(std::string_view text);

  int32_t StopwatchStart() const { return StopwatchStart_; }

  static int32_t LocalTimeOfDayMs();

 private:
  ConsoleSink& console_;
  Clock clock_;
  std::string LogName_;
  int32_t StopwatchStart_ = 0;
};

}  // namespace tessaro
