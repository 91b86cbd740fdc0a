#include "shape/lattice_moments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"

namespace tessaro {
namespace {

// The area moments by the textbook sums in floating point: the area, the
// centroid, then the second moments about it.
ShapeMoments PlainMoments(const Jordan& p) {
  const size_t n = p.size();
  auto edges = [&](auto&& f) {
    for (size_t k = 0; k < n; ++k) f(p[k == 0 ? n - 1 : k - 1], p[k]);
  };
  double a2 = 0;
  edges([&](RealPoint p0, RealPoint p1) { a2 += p0.x * p1.y - p1.x * p0.y; });
  double cx = 0, cy = 0;
  edges([&](RealPoint p0, RealPoint p1) {
    const double c = p0.x * p1.y - p1.x * p0.y;
    cx += (p0.x + p1.x) * c;
    cy += (p0.y + p1.y) * c;
  });
  cx /= 3 * a2;
  cy /= 3 * a2;
  double xx = 0, yy = 0, xy = 0;
  edges([&](RealPoint p0, RealPoint p1) {
    const double u0 = p0.x - cx, v0 = p0.y - cy, u1 = p1.x - cx, v1 = p1.y - cy;
    const double c = u0 * v1 - u1 * v0;
    xx += c * (u0 * u0 + u0 * u1 + u1 * u1);
    yy += c * (v0 * v0 + v0 * v1 + v1 * v1);
    xy += c * (2 * u0 * v0 + u0 * v1 + u1 * v0 + 2 * u1 * v1);
  });
  ShapeMoments m;
  m.Area = a2 / 2;
  m.Centroid = {cx, cy};
  m.MomentXX = xx / (6 * a2);
  m.MomentYY = yy / (6 * a2);
  m.MomentXY = xy / (12 * a2);
  return m;
}

// A closed outline as the trace makes them: a random walk of steps between
// pixel-edge midpoints (half a pixel on each axis, or a whole pixel along
// one), closed by walking back, wrapped round a rectangle so that it
// encloses an area.
Jordan TracedLike(std::mt19937& random, RealPoint at, int width, int height) {
  Jordan p;
  RealPoint q = at;
  auto step = [&](double dx, double dy) {
    q = {q.x + dx, q.y + dy};
    p.push_back(q);
  };
  std::uniform_int_distribution<int> kind(0, 2);
  auto side = [&](int length, double sx, double sy) {
    for (int i = 0; i < length; ++i) {
      switch (kind(random)) {
        case 0: step(sx, sy); break;
        case 1: step(sx / 2 - sy / 2, sy / 2 + sx / 2); step(sx / 2 + sy / 2, sy / 2 - sx / 2); break;
        default: step(sx / 2 + sy / 2, sy / 2 - sx / 2); step(sx / 2 - sy / 2, sy / 2 + sx / 2); break;
      }
    }
  };
  side(width, 1, 0);
  side(height, 0, 1);
  side(width, -1, 0);
  side(height, 0, -1);
  return p;
}

void ExpectClose(const ShapeMoments& m, const ShapeMoments& plain, const std::string& name) {
  auto near = [&](double a, double b, double scale) { EXPECT_NEAR(a, b, 1e-12 * scale) << name; };
  const double size = std::sqrt(std::abs(plain.Area));
  near(m.Area, plain.Area, std::abs(plain.Area));
  near(m.Centroid.x, plain.Centroid.x, size + std::abs(plain.Centroid.x));
  near(m.Centroid.y, plain.Centroid.y, size + std::abs(plain.Centroid.y));
  const double second = std::abs(plain.MomentXX) + std::abs(plain.MomentYY);
  near(m.MomentXX, plain.MomentXX, second);
  near(m.MomentYY, plain.MomentYY, second);
  near(m.MomentXY, plain.MomentXY, second);
}

TEST(LatticeMoments, AgreeWithThePlainSumsOnTracedAndModelOutlines) {
  std::mt19937 random(7);
  struct Case {
    std::string name;
    Jordan polygon;
  };
  std::vector<Case> cases = {
      {"card model at 1 pixel per mm", {{0, -83}, {181, -83}, {187, -72}, {187, 0}, {0, 0}}},
      {"hole, counter-clockwise", {{10, 20}, {10, 57.5}, {26.5, 57.5}, {26.5, 20}}},
      {"triangle far out", {{99000.5, 99000}, {99999.5, 99999.5}, {99000, 99999}}},
  };
  for (int k = 0; k < 6; ++k) {
    cases.push_back({"traced-like " + std::to_string(k),
                     TracedLike(random, {100.0 * k + 0.5, 3000.0 * k}, 5 + 40 * k, 3 + 90 * k)});
  }
  for (const Case& c : cases) {
    ShapeMoments m;
    ASSERT_TRUE(LatticeAreaMoments(c.polygon, m)) << c.name;
    ExpectClose(m, PlainMoments(c.polygon), c.name);
    // Contour takes this way for every polygon on the lattice.
    Contour contour;
    contour.AssignPolygon(c.polygon);
    contour.ComputeAreaMoments();
    EXPECT_EQ(contour.AreaMoments.MomentXY, m.MomentXY) << c.name;
    EXPECT_EQ(contour.AreaMoments.Axis, m.Axis) << c.name;
  }
}

// The sums are exact, so every field is the same whatever the first point,
// and the second moments are the same wherever on the lattice the outline
// lies: both to the last bit.
TEST(LatticeMoments, StartAndPlaceChangeNoBit) {
  std::mt19937 random(11);
  const Jordan outline = TracedLike(random, {40.5, 71}, 30, 55);
  ShapeMoments m;
  ASSERT_TRUE(LatticeAreaMoments(outline, m));
  Jordan turned = outline;
  std::rotate(turned.begin(), turned.begin() + 37, turned.end());
  ShapeMoments t;
  ASSERT_TRUE(LatticeAreaMoments(turned, t));
  EXPECT_EQ(t.Area, m.Area);
  EXPECT_EQ(t.Centroid, m.Centroid);
  EXPECT_EQ(t.MomentXX, m.MomentXX);
  EXPECT_EQ(t.MomentYY, m.MomentYY);
  EXPECT_EQ(t.MomentXY, m.MomentXY);

  Jordan reversed(outline.rbegin(), outline.rend());
  ShapeMoments r;
  ASSERT_TRUE(LatticeAreaMoments(reversed, r));
  EXPECT_EQ(r.Area, -m.Area);
  EXPECT_EQ(r.Centroid, m.Centroid);
  EXPECT_EQ(r.MomentXX, m.MomentXX);
  EXPECT_EQ(r.MomentXY, m.MomentXY);

  for (const RealPoint shift : {RealPoint{0.5, 0}, RealPoint{-37, 12.5}, RealPoint{60000, 81234.5}}) {
    Jordan moved = outline;
    for (RealPoint& p : moved) p = {p.x + shift.x, p.y + shift.y};
    ShapeMoments s;
    ASSERT_TRUE(LatticeAreaMoments(moved, s));
    EXPECT_EQ(s.MomentXX, m.MomentXX) << shift.x;
    EXPECT_EQ(s.MomentYY, m.MomentYY) << shift.x;
    EXPECT_EQ(s.MomentXY, m.MomentXY) << shift.x;
    EXPECT_NEAR(s.Centroid.x, m.Centroid.x + shift.x, 1e-9);
    EXPECT_NEAR(s.Centroid.y, m.Centroid.y + shift.y, 1e-9);
  }
}

// Traced outlines walked node by node, alone or two at once, give what
// their polygons give (an edge as long as a compressed outline has them
// included).
TEST(LatticeMoments, OutlineWalksAgreeWithThePolygons) {
  std::mt19937 random(3);
  Jordan outlines[2] = {TracedLike(random, {1000, 2000.5}, 70, 20),
                        TracedLike(random, {30.5, 40}, 9, 31)};
  outlines[0].erase(outlines[0].begin() + 10, outlines[0].begin() + 40);  // one long edge
  // Both outlines' linked nodes in doubled coordinates, in one array and out
  // of their order round the outline, as the trace stores them.
  struct Node {
    int32_t x, y, next;
  };
  const size_t total = outlines[0].size() + outlines[1].size();
  std::vector<size_t> slots(total);
  for (size_t k = 0; k < total; ++k) slots[k] = k + 1;
  std::shuffle(slots.begin(), slots.end(), random);
  std::vector<Node> nodes(total + 1);
  int64_t starts[2] = {0, 0};
  size_t base = 0;
  for (int o = 0; o < 2; ++o) {
    const Jordan& outline = outlines[o];
    const size_t n = outline.size();
    for (size_t k = 0; k < n; ++k) {
      nodes[slots[base + k]] = {static_cast<int32_t>(std::lround(2 * outline[k].x)),
                                static_cast<int32_t>(std::lround(2 * outline[k].y)),
                                static_cast<int32_t>(slots[base + (k + 1) % n])};
    }
    starts[o] = static_cast<int64_t>(slots[base + 5]);
    base += n;
  }
  LatticeSums alone[2], together[2];
  alone[0].AddCycle(nodes.data(), starts[0]);
  alone[1].AddCycle(nodes.data(), starts[1]);
  LatticeSums::AddCycles(nodes.data(), starts[0], starts[1], together[0], together[1]);
  for (int o = 0; o < 2; ++o) {
    ShapeMoments m;
    ASSERT_TRUE(LatticeAreaMoments(outlines[o], m));
    for (const LatticeSums* sums : {&alone[o], &together[o]}) {
      ShapeMoments w;
      ASSERT_TRUE(sums->Fill(w));
      EXPECT_EQ(w.Area, m.Area) << o;
      EXPECT_EQ(w.Centroid, m.Centroid) << o;
      EXPECT_EQ(w.MomentXX, m.MomentXX) << o;
      EXPECT_EQ(w.MomentYY, m.MomentYY) << o;
      EXPECT_EQ(w.MomentXY, m.MomentXY) << o;
    }
  }
}

// The largest picture's outline is summed without overflow and to the
// exact values; points off the lattice or beyond its range are left to the
// floating-point sums.
TEST(LatticeMoments, RangeAndWhatIsLeftToTheFloatingPointSums) {
  const double side = 100000;
  const Jordan page = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  ShapeMoments m;
  ASSERT_TRUE(LatticeAreaMoments(page, m));
  EXPECT_EQ(m.Area, side * side);
  EXPECT_EQ(m.Centroid, (RealPoint{side / 2, side / 2}));
  EXPECT_DOUBLE_EQ(m.MomentXX, side * side / 12);
  EXPECT_EQ(m.MomentXY, 0.0);

  const Jordan quarter = {{0, 0}, {3.25, 0}, {3.25, 2}, {0, 2}};
  const Jordan far = {{0, 0}, {2e6, 0}, {2e6, 1}, {0, 1}};
  const Jordan degenerate = {{0, 0}, {1, 1}, {2, 2}};
  for (const Jordan& p : {quarter, far}) {
    ShapeMoments untouched;
    untouched.Area = 42;
    EXPECT_FALSE(LatticeAreaMoments(p, untouched));
    EXPECT_EQ(untouched.Area, 42);
    Contour c;
    c.AssignPolygon(p);
    c.ComputeAreaMoments();
    ExpectClose(c.AreaMoments, PlainMoments(p), "left to the floating-point sums");
  }
  EXPECT_THROW(LatticeAreaMoments(degenerate, m), NumericError);
}

}  // namespace
}  // namespace tessaro
