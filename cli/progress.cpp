/*
 * Formats the shared batch counters as a progress line, redrawn in place, and as a closing
 * summary. Draw limits how often the line is written and records that it is on screen; Erase
 * relies on that record to clear it before other output. Counters are loaded one by one, so a line
 * made while they change may mix slightly different moments.
 */
#include "cli/progress.h"

#include <cmath>
#include <cstdio>

namespace tessaro {

namespace {
// Erase from the cursor to the end of the line (ANSI/ECMA-48 EL).
constexpr const char* kEraseLine = "\r\x1b[K";

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string Duration(double seconds) {
  // Rounded before the units are chosen, so 59.6 gives "1 min 0 s" and not "60 s".
  const int64_t s = static_cast<int64_t>(std::llround(seconds));
  if (s < 60) return std::to_string(s) + " s";
  const int64_t m = s / 60;
  if (m < 60) return std::to_string(m) + " min " + std::to_string(s % 60) + " s";
  // From an hour on the seconds are dropped: 3725 s gives "1 h 2 min".
  return std::to_string(m / 60) + " h " + std::to_string(m % 60) + " min";
}
}  // namespace

BatchProgress::BatchProgress(const BatchTally& tally, int64_t total, std::ostream& err, bool show)
    : tally_(tally), total_(total), err_(err), show_(show) {}

double BatchProgress::Seconds() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

std::string BatchProgress::Line() const {
  const int64_t done = tally_.files.load();
  const double seconds = Seconds();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  std::string line = std::to_string(done) + "/" + std::to_string(total_) + " files, " +
                     std::to_string(tally_.cards.load()) + " cards read, " +
                     std::to_string(tally_.refused.load()) + " refused, " +
                     std::to_string(tally_.doubtful.load()) + " doubtful, " + Fixed(rate, 1) +
                     " scans/s";
  // The estimate uses the average rate since the start: 40 of 100 files in 20 s is 2 per second,
  // so 30 s are left. Before the first file is done there is no rate to divide by.
  if (done > 0 && rate > 0)
    line += ", " + Duration(static_cast<double>(total_ - done) / rate) + " left";
  return line;
}

void BatchProgress::Draw(bool force) {
  if (!show_) return;
  const Clock::time_point now = Clock::now();
  // The interval holds only while a line is on screen; after Erase the next Draw writes at once.
  if (!force && drawn_ && now - last_ < kRedrawInterval) return;
  last_ = now;
  // Clearing first leaves no tail of a longer line behind, and with no newline the next drawing
  // lands on the same line.
  err_ << kEraseLine << Line() << std::flush;
  drawn_ = true;
}

void BatchProgress::Erase() {
  // With no line drawn, no escape sequence is written either.
  if (!show_ || !drawn_) return;
  err_ << kEraseLine << std::flush;
  drawn_ = false;
}

std::string BatchProgress::Summary() const {
  const int64_t done = tally_.files.load();
  const double seconds = Seconds();
  return std::to_string(done) + " files, " + std::to_string(tally_.cards.load()) + " cards read, " +
         std::to_string(tally_.refused.load()) + " refused, " +
         std::to_string(tally_.doubtful.load()) + " doubtful, " +
         std::to_string(tally_.failed.load()) + " failed, " + Fixed(seconds, 1) + " s, " +
         Fixed(seconds > 0 ? static_cast<double>(done) / seconds : 0.0, 1) + " scans/s";
}

}  // namespace tessaro
