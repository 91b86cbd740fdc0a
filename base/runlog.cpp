#include "base/runlog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "base/errors.h"

namespace tessaro {

namespace {

// The system's text for the current errno; a generic text when the C
// library failed without setting errno.
std::string SystemText(int err) {
  return err != 0 ? std::string(std::strerror(err)) : std::string("input/output error");
}

}  // namespace

RunLog::RunLog(ConsoleSink& console, Clock clock) : console_(console), clock_(std::move(clock)) {}

void RunLog::SetLogName(std::string name) { LogName_ = std::move(name); }

void RunLog::LogLine(std::string_view text) {
  if (!LogName_.empty()) {
    // "ab" creates a missing file and writes at its end; binary mode keeps
    // the bytes exactly as given, CR LF included.
    errno = 0;
    std::FILE* file = std::fopen(LogName_.c_str(), "ab");
    if (file == nullptr) throw IoError(LogName_, SystemText(errno));

    std::string line(text);
    line += "\r\n";
    errno = 0;
    const size_t written = std::fwrite(line.data(), 1, line.size(), file);
    const int writeErr = errno;
    const bool flushed = std::fflush(file) == 0;
    const int flushErr = errno;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    const int closeErr = errno;
    if (written != line.size())
      throw IoError(LogName_, SystemText(writeErr != 0 ? writeErr : flushErr));
    if (!flushed) throw IoError(LogName_, SystemText(flushErr));
    if (!closed) throw IoError(LogName_, SystemText(closeErr));
  }
  // Only once the line is safely in the file does it reach the console.
  console_.WriteLine(text);
}

void RunLog::LogTime(std::string_view text) {
  const int32_t reading = clock_();
  if (text.empty()) {
    StopwatchStart_ = reading;
    return;
  }
  // Signed 32-bit difference with no correction for midnight: a step that
  // spans midnight logs a negative count. Computed in unsigned arithmetic so
  // that any pair of readings wraps instead of overflowing.
  const auto elapsed =
      static_cast<int32_t>(static_cast<uint32_t>(reading) - static_cast<uint32_t>(StopwatchStart_));
  std::string line(text);
  line += " = ";
  line += std::to_string(elapsed);
  line += " ms";
  LogLine(line);
}

int32_t RunLog::LocalTimeOfDayMs() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = now.time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
  if (ms < 0) ms += 1000;
  // A leap second (tm_sec 60) is folded into the last second of the day so
  // that the reading stays below 86400000.
  const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;
  return static_cast<int32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + sec) * 1000 + ms);
}

}  // namespace tessaro
