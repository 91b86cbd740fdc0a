// The tallies of a batch, kept by the worker threads as each scan finishes,
// and the progress line and closing summary made from them. The progress
// line is for a terminal: it is rewritten in place ("\r" and erase-to-end)
// at most every kRedrawInterval, and Erase() clears it before any other line
// is written to the same stream. Only the thread that owns the stream draws.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace tessaro {

struct BatchTally {
  std::atomic<int64_t> files{0};     // scans finished
  std::atomic<int64_t> cards{0};     // cards decoded
  std::atomic<int64_t> refused{0};   // cards refused by the fit gate or side check
  std::atomic<int64_t> doubtful{0};  // decoded cards with a column unknown
  std::atomic<int64_t> failed{0};    // scans that gave no card (missing, undecodable, no card, ...)
};

class BatchProgress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRedrawInterval{250};

  BatchProgress(const BatchTally& tally, int64_t total, std::ostream& err, bool show);

  // Redraws the line when it is due (or `force`).
  void Draw(bool force = false);
  // Clears the line (when shown); the next Draw brings it back.
  void Erase();
  // "N files, N cards read, N refused, N doubtful, N failed, S s, R scans/s".
  std::string Summary() const;

  // The progress line's text (no "\r"), for tests.
  std::string Line() const;

 private:
  double Seconds() const;

  const BatchTally& tally_;
  int64_t total_;
  std::ostream& err_;
  bool show_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
};

}  // namespace tessaro
