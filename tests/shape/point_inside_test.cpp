#include "shape/point_inside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "shape/contour.h"

namespace tessaro {
namespace {

bool Winding(const Jordan& polygon, RealPoint t) {
  Contour c;
  c.AssignPolygon(polygon);
  return c.PointInContour(t);
}

// Every half-pixel point of the polygon's box and a margin of 3 pixels.
void ExpectSameOnHalfPixels(const Jordan& polygon, const char* name) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const RealPoint& p : polygon) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  const PointInside test(polygon);
  int differ = 0, inside = 0;
  for (double y = std::floor(y0) - 3; y <= y1 + 3; y += 0.5) {
    for (double x = std::floor(x0) - 3; x <= x1 + 3; x += 0.5) {
      const bool expected = Winding(polygon, {x, y});
      inside += expected;
      if (test.Contains({x, y}) != expected && ++differ <= 5)
        ADD_FAILURE() << name << ": differs at (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(differ, 0) << name;
  EXPECT_GT(inside, 0) << name << ": no point inside, the comparison shows little";
}

// A star-shaped outline about (cx, cy) rounded to half pixels, clockwise on
// the screen (positive Area); rounding makes repeated points too.
Jordan StarOutline(std::mt19937& random, double cx, double cy, double r0, double r1, int n) {
  std::uniform_real_distribution<double> angle(0.0, 2.0 * std::numbers::pi), radius(r0, r1);
  std::vector<double> angles(static_cast<size_t>(n));
  for (double& a : angles) a = angle(random);
  std::sort(angles.begin(), angles.end());
  Jordan polygon;
  for (double a : angles) {
    const double r = radius(random);
    polygon.push_back(
        {std::round(2 * (cx + r * std::cos(a))) / 2, std::round(2 * (cy + r * std::sin(a))) / 2});
  }
  return polygon;
}

// A rectangle turned by a small angle as a trace outlines it: the midpoints
// of the pixel edges along its staircase, half-pixel positions.
Jordan TracedTurnedRectangle(double w, double h, double degrees) {
  const double c = std::cos(degrees * std::numbers::pi / 180),
               s = std::sin(degrees * std::numbers::pi / 180);
  const RealPoint corners[4] = {
      {0, 0}, {w * c, w * s}, {w * c - h * s, w * s + h * c}, {-h * s, h * c}};
  Jordan polygon;
  for (int k = 0; k < 4; ++k) {
    const RealPoint a = corners[k], b = corners[(k + 1) % 4];
    const int steps = static_cast<int>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
    for (int i = 0; i < steps; ++i) {
      const double f = static_cast<double>(i) / steps;
      polygon.push_back({std::round(2 * (a.x + f * (b.x - a.x)) + 0.0) / 2 + 20,
                         std::floor(a.y + f * (b.y - a.y)) + 0.5 + 20});
    }
  }
  return polygon;
}

TEST(PointInside, AnswersAsTheWindingTestOnEveryHalfPixel) {
  std::mt19937 random(7);
  for (int k = 0; k < 6; ++k) {
    Jordan star = StarOutline(random, 30, 20, 4 + k, 25, 8 + 12 * k);
    ExpectSameOnHalfPixels(star, "star, clockwise");
    std::reverse(star.begin(), star.end());
    Jordan reversed = star;
    // Counter-clockwise: the winding test calls nothing inside.
    const PointInside test(reversed);
    for (double y = -5; y <= 50; y += 0.5)
      for (double x = -5; x <= 60; x += 0.5)
        ASSERT_EQ(test.Contains({x, y}), Winding(reversed, {x, y})) << x << ", " << y;
  }
  ExpectSameOnHalfPixels(TracedTurnedRectangle(60, 25, 1.5), "traced turned rectangle");
  ExpectSameOnHalfPixels(TracedTurnedRectangle(40, 30, -8), "traced steeper rectangle");
}

TEST(PointInside, EdgeCasesAndOutlinesOffTheHalfPixels) {
  // The card outline at 2 pixels per millimetre: long edges, where points
  // within 1.0 of an edge leave it out of the sum.
  const Jordan card = {{0, -166}, {362, -166}, {374, -144}, {374, 0}, {0, 0}};
  // The same off the half pixels (the sum decides everything).
  Jordan offGrid = card;
  for (RealPoint& p : offGrid) p = {p.x * 1.0001 + 0.013, p.y * 0.9999 - 0.021};
  const Jordan hole = {{0, 0}, {16.8, 0}, {16.8, -41.3}, {0, -41.3}};
  const Jordan single = {{5, 5}, {5, 5}, {5, 5}};
  struct Case {
    const char* name;
    const Jordan* outline;
    RealPoint t;
  } cases[] = {
      {"centre", &card, {187, -83}},
      {"a vertex", &card, {362, -166}},
      {"on an edge", &card, {100, 0}},
      {"on the cut edge", &card, {368, -155}},
      {"half a pixel inside an edge", &card, {100, -0.5}},
      {"half a pixel outside an edge", &card, {100, 0.5}},
      {"on an edge's line beyond it", &card, {400, 0}},
      {"half a pixel inside a corner", &card, {0.5, -0.5}},
      {"in the cut-off corner", &card, {373, -165}},
      {"far away", &card, {1000, 1000}},
      {"off-grid centre", &offGrid, {187, -83}},
      {"off-grid near an edge", &offGrid, {100, -0.5}},
      {"off-grid point", &card, {100.25, -0.75}},
      {"hole centre", &hole, {8.4, -20.7}},
      {"one repeated point", &single, {5, 5}},
  };
  for (const Case& k : cases) {
    const PointInside test(*k.outline);
    EXPECT_EQ(test.Contains(k.t), Winding(*k.outline, k.t)) << k.name;
  }
  EXPECT_FALSE(PointInside(Jordan{}).Contains({0, 0}));
  ExpectSameOnHalfPixels(Jordan{{0, -20}, {60, -20}, {62, -16}, {62, 0}, {0, 0}}, "small card");
}

}  // namespace
}  // namespace tessaro
