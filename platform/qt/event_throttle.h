// Rate limit for handling pending window events from inside long work: the
// work asks once per row or segment, and events are handled only when at
// least the interval has passed since they were last handled, so asking
// costs one clock reading.
#pragma once

#include <chrono>

namespace tessaro::qt {

class EventThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit EventThrottle(Clock::duration interval) : interval_(interval) {}

  // True at the first call and whenever `interval` has passed since the last
  // call that returned true; that call's time becomes the new reference.
  bool Due(Clock::time_point now) {
    if (started_ && now - last_ < interval_) return false;
    started_ = true;
    last_ = now;
    return true;
  }

 private:
  Clock::duration interval_;
  Clock::time_point last_{};
  bool started_ = false;
};

}  // namespace tessaro::qt
