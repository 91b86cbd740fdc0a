// Runs count jobs on worker threads and hands their results to the calling
// thread in job order (0, 1, 2, ...), whatever order the workers finish in.
// A job may give its result in parts (RunOrderedParts: the pages of a file),
// each handed on as soon as every job before it has been handed on, while the
// job still runs; a worker starts job i only when i < handed + window, so at
// most `window` jobs' results wait at any time (memory stays bounded however
// many jobs).
//
// work(job, worker, ...) runs on worker `worker` (0 .. threads-1; a worker's
// own state can be kept by that index); emit(job, part) and tick() run on the
// calling thread only, so they may write to shared streams without locks.
// tick() is called at least every tickInterval while waiting (for a progress
// line). An exception from work or emit ends the batch: the workers are
// joined and the exception passes to the caller.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tessaro {

// work(job, worker, give) calls give(part) for each part of the job's result
// in order; the job is done when work returns.
template <typename Part>
void RunOrderedParts(
    size_t count, size_t threads, size_t window,
    const std::function<void(size_t job, size_t worker, const std::function<void(Part&&)>& give)>&
        work,
    const std::function<void(size_t job, Part&& part)>& emit, const std::function<void()>& tick = {},
    std::chrono::milliseconds tickInterval = std::chrono::milliseconds(200)) {
  threads = std::max<size_t>(1, std::min(threads, count));
  window = std::max(window, threads);
  struct Slot {
    std::deque<Part> parts;
    bool done = false;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Slot> slots(window);  // job i waits in slot i % window
  size_t next = 0;                  // the next job a worker takes
  size_t handed = 0;                // jobs wholly handed to emit
  bool stop = false;
  std::exception_ptr failure;

  auto worker = [&](size_t index) {
    for (;;) {
      size_t job;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= count || next < handed + window; });
        if (stop || next >= count) return;
        job = next++;
      }
      Slot& slot = slots[job % window];
      try {
        work(job, index, [&](Part&& part) {
          std::lock_guard lock(mutex);
          slot.parts.push_back(std::move(part));
          changed.notify_all();
        });
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        changed.notify_all();
        return;
      }
      std::lock_guard lock(mutex);
      slot.done = true;
      changed.notify_all();
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (size_t i = 0; i < threads; ++i) pool.emplace_back(worker, i);

  try {
    while (handed < count) {
      std::deque<Part> parts;
      bool done = false;
      {
        std::unique_lock lock(mutex);
        Slot& slot = slots[handed % window];
        auto ready = [&] { return stop || !slot.parts.empty() || slot.done; };
        while (!ready()) {
          if (tick) {
            lock.unlock();
            tick();
            lock.lock();
            if (ready()) break;
          }
          changed.wait_for(lock, tickInterval);
        }
        if (stop) break;
        parts.swap(slot.parts);
        done = slot.done;
        if (done) slot.done = false;
      }
      for (Part& part : parts) emit(handed, std::move(part));
      if (done) {
        std::lock_guard lock(mutex);
        ++handed;
        changed.notify_all();
      }
    }
  } catch (...) {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::current_exception();
    stop = true;
    changed.notify_all();
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

// Each job gives one result.
template <typename Result>
void RunOrdered(size_t count, size_t threads, size_t window,
                const std::function<Result(size_t job, size_t worker)>& work,
                const std::function<void(size_t job, Result&& result)>& emit,
                const std::function<void()>& tick = {},
                std::chrono::milliseconds tickInterval = std::chrono::milliseconds(200)) {
  RunOrderedParts<Result>(
      count, threads, window,
      [&work](size_t job, size_t worker, const std::function<void(Result&&)>& give) {
        give(work(job, worker));
      },
      emit, tick, tickInterval);
}

}  // namespace tessaro
