#include "shape/point_inside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "shape/contour.h"
#include "testsupport/outline_box.h"

namespace tessaro {
namespace {

bool Winding(const Jordan& polygon, RealPoint t) {
  Contour c;
  c.AssignPolygon(polygon);
  return c.PointInContour(t);
}

// Every half-pixel point of the polygon's box and a margin of 3 pixels.
void ExpectSameOnHalfPixels(const Jordan& polygon, const char* name) {
  const auto [x0, y0, x1, y1] = tessaro::testing::BoxOf(polygon);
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

// Points that probe an outline: vertices and edge midpoints (on the
// outline), half pixels around vertices within 3 pixels (near the edges),
// random half pixels over the box and a margin of a fifth of it, random ones
// up to five box sizes away, and a few points off the half pixels. Of a long
// outline, 60 vertices chosen at random.
std::vector<RealPoint> ProbePoints(const Jordan& polygon, std::mt19937& random) {
  const auto [x0, y0, x1, y1] = tessaro::testing::BoxOf(polygon);
  std::vector<RealPoint> points;
  const double offsets[] = {-3, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 3};
  std::uniform_int_distribution<size_t> vertex(0, polygon.size() - 1);
  for (size_t i = 0; i < std::min<size_t>(polygon.size(), 60); ++i) {
    const size_t k = polygon.size() <= 60 ? i : vertex(random);
    const RealPoint a = polygon[k], b = polygon[(k + 1) % polygon.size()];
    points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
    for (double dx : offsets)
      for (double dy : offsets)
        if (std::abs(dx) + std::abs(dy) <= 3) points.push_back({a.x + dx, a.y + dy});
  }
  auto half = [&](double lo, double hi) {
    return std::round(2 * std::uniform_real_distribution<double>(lo, hi)(random)) / 2;
  };
  const double w = x1 - x0 + 1, h = y1 - y0 + 1;
  for (int i = 0; i < 800; ++i)
    points.push_back({half(x0 - w / 5, x1 + w / 5), half(y0 - h / 5, y1 + h / 5)});
  for (int i = 0; i < 100; ++i)
    points.push_back({half(x0 - 5 * w, x1 + 5 * w), half(y0 - 5 * h, y1 + 5 * h)});
  std::uniform_real_distribution<double> anyX(x0 - 2, x1 + 2), anyY(y0 - 2, y1 + 2);
  for (int i = 0; i < 100; ++i) points.push_back({anyX(random), anyY(random)});
  return points;
}

// The number of probes inside.
int ExpectSameAtProbes(const Jordan& polygon, const std::string& name, std::mt19937& random) {
  Contour reference;
  reference.AssignPolygon(polygon);
  const PointInside test(polygon);
  int differ = 0, inside = 0;
  for (const RealPoint& t : ProbePoints(polygon, random)) {
    const bool expected = reference.PointInContour(t);
    inside += expected;
    if (test.Contains(t) != expected && ++differ <= 5)
      ADD_FAILURE() << name << ": differs at (" << t.x << ", " << t.y << ")";
  }
  EXPECT_EQ(differ, 0) << name;
  return inside;
}

Jordan RoundedToHalfPixels(const std::vector<RealPoint>& points) {
  Jordan polygon;
  for (const RealPoint& p : points)
    polygon.push_back({std::round(2 * p.x) / 2, std::round(2 * p.y) / 2});
  return polygon;
}

// A band wound `turns` times round (cx, cy), width `width`: out along one
// spiral and back along the other (concave, with long runs of near edges).
Jordan SpiralBand(double cx, double cy, double turns, double width, int steps) {
  std::vector<RealPoint> out, back;
  for (int i = 0; i <= steps; ++i) {
    const double a = 2 * std::numbers::pi * turns * i / steps;
    const double r = 10 + 3 * width * a / (2 * std::numbers::pi);
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    back.push_back({cx + (r + width) * std::cos(a), cy + (r + width) * std::sin(a)});
  }
  out.insert(out.end(), back.rbegin(), back.rend());
  return RoundedToHalfPixels(out);
}

// A circle of radius r gone round `times` times (a winding number of that
// many inside), in `steps` edges per round.
Jordan WoundCircle(double cx, double cy, double r, int times, int steps) {
  std::vector<RealPoint> points;
  for (int i = 0; i < times * steps; ++i) {
    const double a = 2 * std::numbers::pi * i / steps;
    points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return RoundedToHalfPixels(points);
}

// Long outlines, where most runs of edges lie far from a point: the answers
// are those of the winding test at vertices, on edges, close to them, far
// away and off the half pixels, in both directions round each outline.
TEST(PointInside, AnswersAsTheWindingTestOnLargeOutlines) {
  std::mt19937 random(11);
  Jordan subdivided;  // a rectangle of 4 long sides, each cut in 50 edges
  const RealPoint corners[4] = {{10, 10}, {510, 10}, {510, 210}, {10, 210}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 50; ++i) {
      const RealPoint a = corners[k], b = corners[(k + 1) % 4];
      subdivided.push_back({a.x + (b.x - a.x) * i / 50, a.y + (b.y - a.y) * i / 50});
    }
  Jordan offGrid = StarOutline(random, 200, 150, 60, 140, 300);
  for (RealPoint& p : offGrid) p = {p.x * 1.0001 + 0.013, p.y * 0.9999 - 0.021};
  struct Case {
    std::string name;
    Jordan outline;
    bool hasInside = true;  // a half pixel whose sum exceeds pi in one direction
  } cases[] = {
      {"convex", WoundCircle(200, 150, 140, 1, 200)},
      {"concave star", StarOutline(random, 200, 150, 40, 200, 400)},
      {"spiral band", SpiralBand(300, 300, 3.5, 12, 350)},
      {"circle wound twice", WoundCircle(150, 150, 100, 2, 150)},
      {"long sides", Jordan(corners, corners + 4)},
      {"subdivided long sides", subdivided},
      {"traced card", TracedTurnedRectangle(250, 110, 2)},
      {"off the half pixels", offGrid},
      {"tiny", Jordan{{3, 3}, {3.5, 3}, {3.5, 4}}, false},
  };
  for (Case& c : cases) {
    int inside = ExpectSameAtProbes(c.outline, c.name, random);
    std::reverse(c.outline.begin(), c.outline.end());
    inside += ExpectSameAtProbes(c.outline, c.name + ", reversed", random);
    EXPECT_EQ(inside > 0, c.hasInside) << c.name;
  }
}

}  // namespace
}  // namespace tessaro
