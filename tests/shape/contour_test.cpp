/*
 * Checks the moments that Contour computes for a closed polygon, once for the area it encloses and
 * once for its outline, and the principal axes derived from them. A polygon is assigned first and
 * the Compute methods then fill AreaMoments and OutlineMoments; until they run, the earlier values
 * stay. Known card and hole figures come first, then properties that must hold under reversal and
 * scaling, then ties and tilted axes. The degenerate cases require a NumericError where a division
 * by zero or the root of a negative number would otherwise give NaN.
 */
#include "shape/contour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/errors.h"
#include "base/format.h"

namespace tessaro {
namespace {

// The card outline at 1 pixel per millimetre, clockwise on the screen.
Jordan CardPolygon() { return {{0, -83}, {181, -83}, {187, -72}, {187, 0}, {0, 0}}; }
// The hole outline at 1 pixel per millimetre, counter-clockwise.
Jordan HolePolygon() { return {{0, 0}, {1.425, 0}, {1.425, -3.5}, {0, -3.5}}; }

// Comparing rounded text pins a figure to exactly the digits listed, with no tolerance to choose.
std::string Fixed(double v, int decimals) { return FormatFixed(v, 0, decimals); }

// The order matters: ComputeMoments works on the polygon assigned last.
Contour WithMoments(const Jordan& polygon) {
  Contour c;
  c.AssignPolygon(polygon);
  c.ComputeMoments();
  return c;
}

struct Figure {
  const char* name;
  double value;
  const char* printed;  // as given, to its last digit
  int decimals;
};

TEST(ContourMoments, CardModelFiguresToTheLastDigit) {
  const Contour c = WithMoments(CardPolygon());
  const ShapeMoments& a = c.AreaMoments;
  const ShapeMoments& o = c.OutlineMoments;
  // Determinant holds the square root of MomentXX * MomentYY - MomentXY^2: the root of about
  // 1660810 is 1288.724. It therefore equals MajorRadius * MinorRadius, and the radii are the
  // roots of the two eigenvalues, whose sum is Trace.
  const Figure figures[] = {
      {"Area", a.Area, "15488.00000", 5},
      {"Centroid.x", a.Centroid.x, "93.30504", 5},
      {"Centroid.y", a.Centroid.y, "-41.41939", 5},
      {"MomentXX", a.MomentXX, "2902.41145", 5},
      {"MomentYY", a.MomentYY, "572.23593", 5},
      {"MomentXY", a.MomentXY, "7.38770", 5},
      {"Trace", a.Trace, "3474.64737", 5},
      {"Determinant", a.Determinant, "1288.72399", 5},
      {"MajorRadius", a.MajorRadius, "53.87425", 5},
      {"MinorRadius", a.MinorRadius, "23.92096", 5},
      {"Axis.x", a.Axis.x, "-0.0031704", 7},
      {"Axis.y", a.Axis.y, "0.9999950", 7},
      {"outline length", o.Area, "535.52996", 5},
      {"outline Centroid.x", o.Centroid.x, "92.68298", 5},
      {"outline Centroid.y", o.Centroid.y, "-41.13789", 5},
      {"outline Trace", o.Trace, "6029.67930", 5},
      {"outline Determinant", o.Determinant, "2523.11879", 5},
  };
  for (const Figure& f : figures) EXPECT_EQ(Fixed(f.value, f.decimals), f.printed) << f.name;
}

TEST(ContourMoments, HoleModelFigures) {
  const Contour c = WithMoments(HolePolygon());
  const ShapeMoments& a = c.AreaMoments;
  EXPECT_EQ(Fixed(a.Area, 7), "-4.9875000");
  EXPECT_EQ(Fixed(a.Centroid.x, 7), "0.7125000");
  EXPECT_EQ(Fixed(a.Centroid.y, 7), "-1.7500000");
  // Moments are central and divided by the area, so a rectangle of width w has w^2 / 12 along x.
  // The hole is narrower in x than in y, which puts its minor axis at (1, 0).
  EXPECT_NEAR(a.MomentXX, 1.425 * 1.425 / 12.0, 1e-14);
  EXPECT_NEAR(a.MomentYY, 3.5 * 3.5 / 12.0, 1e-14);
  EXPECT_NEAR(a.MomentXY, 0.0, 1e-14);
  EXPECT_NEAR(a.Axis.x, 1.0, 1e-12);
  EXPECT_NEAR(a.Axis.y, 0.0, 1e-6);
  EXPECT_EQ(Fixed(c.OutlineMoments.Area, 7), "9.8500000");
}

// Compares two blocks field by field. The area margin is relative; the others are relative above 1
// and absolute below, so that values near zero, such as a small axis component, do not demand an
// impossible precision. sameSignArea is false where b's area must come out negated.
void ExpectSameBlock(const ShapeMoments& a, const ShapeMoments& b, double tol, bool sameSignArea) {
  EXPECT_NEAR(a.Area, sameSignArea ? b.Area : -b.Area, tol * std::fabs(b.Area));
  const double pairs[][2] = {{a.Trace, b.Trace},
                             {a.Determinant, b.Determinant},
                             {a.MomentXX, b.MomentXX},
                             {a.MomentYY, b.MomentYY},
                             {a.MomentXY, b.MomentXY},
                             {a.Centroid.x, b.Centroid.x},
                             {a.Centroid.y, b.Centroid.y},
                             {a.Axis.x, b.Axis.x},
                             {a.Axis.y, b.Axis.y},
                             {a.MajorRadius, b.MajorRadius},
                             {a.MinorRadius, b.MinorRadius}};
  for (const auto& p : pairs) EXPECT_NEAR(p[0], p[1], tol * std::max(1.0, std::fabs(p[1])));
}

TEST(ContourMoments, ReversedPointOrderNegatesAreaOnly) {
  for (const Jordan& poly : {CardPolygon(), HolePolygon()}) {
    // Reversing the order flips the sign of the enclosed area, while the centroid and moments are
    // quotients in which the sign cancels. The outline's Area is a length and keeps its sign.
    Jordan reversed(poly.rbegin(), poly.rend());
    const Contour a = WithMoments(poly);
    const Contour b = WithMoments(reversed);
    ExpectSameBlock(b.AreaMoments, a.AreaMoments, 1e-12, false);
    ExpectSameBlock(b.OutlineMoments, a.OutlineMoments, 1e-12, true);
  }
}

TEST(ContourMoments, ScalingByK) {
  const Contour base = WithMoments(CardPolygon());
  for (double k : {0.25, 3.0, 11.811}) {
    Jordan scaled = CardPolygon();
    for (RealPoint& p : scaled) p = RealPoint{p.x * k, p.y * k};
    const Contour c = WithMoments(scaled);
    // Moments are squared lengths and grow with k^2. So does Determinant, being the root of a
    // product that grows with k^4. Radii and centroids grow with k, and the axis, a unit
    // direction, does not change.
    const double k2 = k * k;
    const ShapeMoments& a = c.AreaMoments;
    const ShapeMoments& b = base.AreaMoments;
    EXPECT_NEAR(a.Area, b.Area * k2, 1e-9 * a.Area);
    EXPECT_NEAR(c.OutlineMoments.Area, base.OutlineMoments.Area * k, 1e-9 * c.OutlineMoments.Area);
    EXPECT_NEAR(a.MomentXX, b.MomentXX * k2, 1e-9 * a.MomentXX);
    EXPECT_NEAR(a.MomentYY, b.MomentYY * k2, 1e-9 * a.MomentYY);
    // The margin comes from MomentXX because MomentXY is small beside it, about 7.4 against 2902,
    // and is left over from the cancelling of larger terms.
    EXPECT_NEAR(a.MomentXY, b.MomentXY * k2, 1e-9 * a.MomentXX);
    EXPECT_NEAR(a.Trace, b.Trace * k2, 1e-9 * a.Trace);
    EXPECT_NEAR(a.Determinant, b.Determinant * k2, 1e-9 * a.Determinant);
    EXPECT_NEAR(c.OutlineMoments.Determinant, base.OutlineMoments.Determinant * k2,
                1e-9 * a.Determinant);
    EXPECT_NEAR(a.MajorRadius, b.MajorRadius * k, 1e-9 * a.MajorRadius);
    EXPECT_NEAR(a.MinorRadius, b.MinorRadius * k, 1e-9 * a.MinorRadius);
    EXPECT_NEAR(a.Centroid.x, b.Centroid.x * k, 1e-9 * std::fabs(a.Centroid.x));
    EXPECT_NEAR(a.Centroid.y, b.Centroid.y * k, 1e-9 * std::fabs(a.Centroid.y));
    EXPECT_NEAR(a.Axis.x, b.Axis.x, 1e-9);
    EXPECT_NEAR(a.Axis.y, b.Axis.y, 1e-9);
  }
}

TEST(ContourMoments, SquareTakesTheTieToQ) {
  // With equal moments and no mixed term every direction is a principal axis, so a fixed choice is
  // needed: Q = (-sin, cos) at angle 0, which is (0, 1), and not P = (1, 0).
  const Contour c = WithMoments({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  EXPECT_EQ(c.AreaMoments.MomentXY, 0.0);
  EXPECT_EQ(c.AreaMoments.MomentXX, c.AreaMoments.MomentYY);
  EXPECT_EQ(c.AreaMoments.Axis, (RealPoint{0.0, 1.0}));
  EXPECT_EQ(c.OutlineMoments.Axis, (RealPoint{0.0, 1.0}));
}

TEST(MinorAxisDirection, EqualDiagonalUsesAQuarterTurn) {
  // a = b = 2: the eigenvalues are 3 and 1. With c = 1 the major axis is
  // (1, 1), so the minor one is Q = (-sin, cos) of pi/4; with c = -1 the
  // major axis is (1, -1) and the minor one P = (cos, sin) of pi/4.
  const double h = std::sqrt(0.5);
  RealPoint d = MinorAxisDirection(2.0, 2.0, 1.0, 3.0);
  EXPECT_NEAR(d.x, -h, 1e-15);
  EXPECT_NEAR(d.y, h, 1e-15);
  d = MinorAxisDirection(2.0, 2.0, -1.0, 3.0);
  EXPECT_NEAR(d.x, h, 1e-15);
  EXPECT_NEAR(d.y, h, 1e-15);
  // A rhombus-like shape with equal diagonal moments goes the same way.
  const Contour c = WithMoments({{0, 0}, {3, 3}, {2, 4}, {-1, 1}});
  // The polygon is a rectangle turned by 45 degrees, its sides 3 and 1 times the root of 2. Its
  // principal moments are 1.5 and 1/6, which gives 0.8333 for both diagonal moments and 0.6667 for
  // MomentXY.
  EXPECT_NEAR(c.AreaMoments.MomentXX, c.AreaMoments.MomentYY, 1e-12);
  EXPECT_GT(c.AreaMoments.MomentXY, 0.0);
  EXPECT_NEAR(c.AreaMoments.Axis.x, -h, 1e-9);
  EXPECT_NEAR(c.AreaMoments.Axis.y, h, 1e-9);
}

TEST(MinorAxisDirection, TiltedMoments) {
  // Moments of a long shape along the direction 30 degrees from +x: the
  // minor axis is perpendicular to it, with the sign given by P or Q.
  const double t = std::numbers::pi / 6.0;
  // The principal moments 9 and 1, turned by 30 degrees, give a = 7, b = 3 and c = 3.4641. The
  // last argument of MinorAxisDirection is the larger eigenvalue, here 9, and the expected axis is
  // (-0.5, 0.866).
  const double big = 9.0, small = 1.0;
  const double a = big * std::cos(t) * std::cos(t) + small * std::sin(t) * std::sin(t);
  const double b = big * std::sin(t) * std::sin(t) + small * std::cos(t) * std::cos(t);
  const double c = (big - small) * std::sin(t) * std::cos(t);
  const RealPoint d = MinorAxisDirection(a, b, c, big);
  EXPECT_NEAR(d.x, -std::sin(t), 1e-12);
  EXPECT_NEAR(d.y, std::cos(t), 1e-12);
}

TEST(ContourMoments, AssignPolygonAloneKeepsThePreviousValues) {
  Contour c;
  c.AssignPolygon(CardPolygon());
  c.ComputeMoments();
  const ShapeMoments area = c.AreaMoments;
  const ShapeMoments outline = c.OutlineMoments;
  // A new polygon does not clear the results, so a caller reading them now still sees the card's
  // figures.
  c.AssignPolygon(HolePolygon());
  EXPECT_EQ(c.AreaMoments.Area, area.Area);
  EXPECT_EQ(c.AreaMoments.Centroid, area.Centroid);
  EXPECT_EQ(c.OutlineMoments.Area, outline.Area);
  // After this call the block is mixed: the hole's area beside the card's centroid and moments.
  // ComputeMoments is needed before the block describes one shape again.
  c.ComputeArea();  // only the area changes
  EXPECT_EQ(Fixed(c.AreaMoments.Area, 4), "-4.9875");
  EXPECT_EQ(c.AreaMoments.Centroid, area.Centroid);
  EXPECT_EQ(c.AreaMoments.MomentXX, area.MomentXX);
}

TEST(ContourMoments, DegeneratePolygonsRaiseInsteadOfNaN) {
  struct Case {
    const char* name;
    Jordan polygon;
  } cases[] = {
      {"one point", {{3, 4}}},
      {"two points", {{0, 0}, {5, 1}}},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}, {5, 5}}},
  };
  for (const Case& k : cases) {
    Contour c;
    c.AssignPolygon(k.polygon);
    // ComputeArea may return 0 without an error; the throw belongs to the steps that divide by
    // that area.
    c.ComputeArea();
    EXPECT_EQ(c.AreaMoments.Area, 0.0) << k.name;
    EXPECT_THROW(c.ComputeAreaMoments(), NumericError) << k.name;
    EXPECT_THROW(c.ComputeMoments(), NumericError) << k.name;
  }
  // A single point has no outline length either.
  Contour c;
  c.AssignPolygon({{3, 4}});
  EXPECT_THROW(c.ComputeOutlineMoments(), NumericError);
  // A segment traced there and back has a length but a line's moments:
  // determinant 0 (rounding noise taken as 0), the minor radius 0.
  c.AssignPolygon({{0, 0}, {3, 1.7}});
  c.ComputeOutlineMoments();
  // Compared exactly: a leftover of rounding noise would not do, and a slightly negative one would
  // make the root NaN.
  EXPECT_EQ(c.OutlineMoments.Determinant, 0.0);
  EXPECT_EQ(c.OutlineMoments.MinorRadius, 0.0);
  EXPECT_NEAR(c.OutlineMoments.Area, 2.0 * std::hypot(3.0, 1.7), 1e-12);
}

TEST(PrincipalAxes, RejectsMomentsNoShapeCanHave) {
  // The inputs a, b, c are MomentXX, MomentYY and MomentXY. The case of negative moments shows
  // that the determinant's sign is not enough: -1 * -2 = 2 is positive, yet no shape has such
  // moments. A clear negative such as 1 - 4 = -3 is rejected, while -1.1e-16 counts as 0.
  struct Case {
    const char* name;
    double a, b, c;
    bool throws;
    double determinant;
  } cases[] = {
      {"positive definite", 4.0, 1.0, 0.0, false, 2.0},
      {"exactly singular", 4.0, 1.0, 2.0, false, 0.0},
      {"singular up to rounding", 0.7, 1.3, 0.9539392014169457, false,
       0.0},  // a*b - c^2 = -1.1e-16
      {"clearly negative determinant", 1.0, 1.0, 2.0, true, 0.0},
      {"all zero", 0.0, 0.0, 0.0, true, 0.0},
      {"negative moments", -1.0, -2.0, 0.0, true, 0.0},
      {"not a number", std::nan(""), 1.0, 0.0, true, 0.0},
      {"infinite", INFINITY, 1.0, 0.0, true, 0.0},
  };
  for (const Case& k : cases) {
    ShapeMoments m;
    m.MomentXX = k.a;
    m.MomentYY = k.b;
    m.MomentXY = k.c;
    if (k.throws) {
      EXPECT_THROW(PrincipalAxes(m), NumericError) << k.name;
    } else {
      ASSERT_NO_THROW(PrincipalAxes(m)) << k.name;
      // The margin is wide because Determinant is a square root: an error of 1e-16 under the root
      // becomes 1e-8 after it.
      EXPECT_NEAR(m.Determinant, k.determinant, 1e-7) << k.name;
      EXPECT_TRUE(std::isfinite(m.MinorRadius) && std::isfinite(m.Axis.x) &&
                  std::isfinite(m.Axis.y))
          << k.name;
    }
  }
}

TEST(PointDistance, Euclidean) {
  // A 3-4-5 triangle, so the result is exact; the swapped call checks that the order of the points
  // does not matter.
  EXPECT_EQ(PointDistance({1, 2}, {4, 6}), 5.0);
  EXPECT_EQ(PointDistance({4, 6}, {1, 2}), 5.0);
}

}  // namespace
}  // namespace tessaro
