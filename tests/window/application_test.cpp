// Handling pending events from inside long work: the rate limit, and that a
// due call really runs what is pending.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/qt/event_throttle.h"
#include "window_support.h"

namespace tessaro {
namespace {

using qt::EventThrottle;
using namespace std::chrono_literals;

TEST(EventThrottle, DueAtFirstCallThenOncePerInterval) {
  EventThrottle throttle(30ms);
  const EventThrottle::Clock::time_point t0{};  // the clock's epoch counts like any other time
  struct Step {
    std::chrono::milliseconds at;
    bool due;
  };
  const Step steps[] = {{0ms, true},   {1ms, false}, {29ms, false},  {30ms, true},  {31ms, false},
                        {59ms, false}, {75ms, true}, {104ms, false}, {105ms, true}, {500ms, true}};
  for (const Step& step : steps)
    EXPECT_EQ(throttle.Due(t0 + step.at), step.due) << step.at.count() << " ms";
}

TEST(QtApplication, DueCallHandlesPendingEvents) {
  qt::QtApplication& app = test::App();
  int ran = 0;
  QTimer::singleShot(0, [&] { ++ran; });
  std::this_thread::sleep_for(qt::QtApplication::kEventInterval + 5ms);
  app.ProcessPendingEvents();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace tessaro
