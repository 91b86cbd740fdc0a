// The zoom ladder and the fitted scale.
#include "window/zoom.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(Zoom, StepsGoUpAndDownTheLadderAndStopAtItsEnds) {
  EXPECT_DOUBLE_EQ(ZoomInStep(1.0), 1.5);
  EXPECT_DOUBLE_EQ(ZoomOutStep(1.0), 2.0 / 3);
  EXPECT_DOUBLE_EQ(ZoomOutStep(ZoomInStep(1.0)), 1.0);
  EXPECT_DOUBLE_EQ(ZoomInStep(ZoomOutStep(0.25)), 0.25);
  // A fitted scale between steps goes to the nearest step either way.
  EXPECT_DOUBLE_EQ(ZoomInStep(0.3), 1.0 / 3);
  EXPECT_DOUBLE_EQ(ZoomOutStep(0.3), 0.25);
  EXPECT_DOUBLE_EQ(ZoomInStep(kMaximumZoom), kMaximumZoom);
  EXPECT_DOUBLE_EQ(ZoomOutStep(kMinimumZoom), kMinimumZoom);
}

struct FitCase {
  int32_t pw, ph, vw, vh;
  double zoom;
};

TEST(Zoom, FitShowsTheWholePictureNeverEnlargesAndHasAFloor) {
  const FitCase cases[] = {
      {2480, 3508, 692, 417, 417.0 / 3508},  // A4 page at 300 dpi: height decides
      {1400, 300, 700, 400, 0.5},            // a wide strip: width decides
      {300, 200, 692, 417, 1.0},             // smaller than the view: 100 %
      {0, 0, 692, 417, 1.0},                 // no picture
      {100000, 100000, 692, 417, kMinimumZoom},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pw << "x" << c.ph << " in " << c.vw << "x" << c.vh);
    EXPECT_DOUBLE_EQ(FitZoom(c.pw, c.ph, c.vw, c.vh), c.zoom);
  }
  EXPECT_TRUE(LargerThanView(700, 10, 692, 417));
  EXPECT_TRUE(LargerThanView(10, 418, 692, 417));
  EXPECT_FALSE(LargerThanView(692, 417, 692, 417));
}

}  // namespace
}  // namespace tessaro
