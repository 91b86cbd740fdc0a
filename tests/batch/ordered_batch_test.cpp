// The ordered batch: results in job order whatever the finishing order, at
// most `window` results waiting, errors passed to the caller.
#include "cli/ordered_batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace tessaro {
namespace {

// Later jobs finish first: job i sleeps (count - i) ms.
TEST(OrderedBatch, ResultsComeInJobOrderWithinTheWindow) {
  struct Case {
    size_t count, threads, window;
  };
  // The first case has more threads than jobs, and the second runs strictly one at a time.
  for (const Case c : {Case{1, 4, 8}, Case{20, 1, 1}, Case{20, 3, 3}, Case{40, 4, 6}}) {
    std::atomic<size_t> started{0};
    std::atomic<size_t> handedOut{0};
    std::atomic<size_t> mostAhead{0};
    std::vector<size_t> order;
    std::vector<size_t> workers;
    RunOrdered<size_t>(
        c.count, c.threads, c.window,
        [&](size_t job, size_t worker) {
          // The count includes this job: begun but not yet handed out.
          const size_t ahead = ++started - handedOut.load();
          size_t seen = mostAhead.load();
          // Keeps a running maximum without a lock. A failed exchange reloads seen, so the loop
          // ends once another thread has stored a value at least as large.
          while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) {
          }
          // With 20 jobs, job 0 sleeps 20 ms and job 19 only 1 ms, so early results are the last
          // to be ready.
          std::this_thread::sleep_for(std::chrono::milliseconds(c.count - job));
          EXPECT_LT(worker, c.threads);
          return job * 10;
        },
        [&](size_t job, size_t&& result) {
          EXPECT_EQ(result, job * 10);
          // The vector has no lock, so this relies on emit calls never overlapping.
          order.push_back(job);
          ++handedOut;
        });
    // Must stop the test on a mismatch, since the loop below indexes order up to count.
    ASSERT_EQ(order.size(), c.count);
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(order[i], i);
    EXPECT_LE(mostAhead.load(), std::max(c.window, c.threads)) << c.count << " " << c.threads;
  }
}

TEST(OrderedBatch, AFailureInWorkOrEmitReachesTheCaller) {
  const auto work = [](size_t job, size_t) -> int {
    if (job == 7) throw std::runtime_error("job 7");
    return static_cast<int>(job);
  };
  std::vector<int> got;
  EXPECT_THROW(RunOrdered<int>(100, 3, 4, work, [&](size_t, int&& r) { got.push_back(r); }),
               std::runtime_error);
  // Results come in job order, so only jobs 0 to 6 can precede the failing job 7.
  EXPECT_LE(got.size(), 7u);

  // Here work succeeds and emit itself throws.
  EXPECT_THROW(RunOrdered<int>(
                   50, 2, 2, [](size_t job, size_t) { return static_cast<int>(job); },
                   [](size_t job, int&&) {
                     if (job == 3) throw std::logic_error("emit");
                   }),
               std::logic_error);
}

TEST(OrderedBatch, NoJobsRunsNothing) {
  bool called = false;
  RunOrdered<int>(
      0, 4, 4,
      [&](size_t, size_t) {
        called = true;
        return 0;
      },
      [&](size_t, int&&) { called = true; });
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tessaro
