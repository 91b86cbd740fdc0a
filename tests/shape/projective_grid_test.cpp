#include "shape/projective_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tessaro {
namespace {

// A lattice at about 150 dpi (column pitch 13 px, row pitch 37.5 px), turned
// a little; perspective makes the column pitch grow by `keystone` per column
// and the row pitch by `tiltDown` per row.
LatticeMap Photo(double keystone, double tiltDown = 0.0) {
  LatticeMap m = LatticeMap::FromAffine({150.0, 480.0}, {13.0, 0.2}, {-0.5, -37.5});
  m.h[6] = -keystone / 40.0;
  m.h[7] = -tiltDown / 6.0;
  return m;
}

double Pitch(const LatticeMap& m) {
  RealPoint o, c, r;
  m.Tangent(39.5, 5.5, o, c, r);
  return std::hypot(c.x, c.y);
}

// The holes of a card of text: every column punched in one to three rows
// spread over the twelve, centroids off by a little noise (pixels).
std::vector<LatticeSample> Holes(const LatticeMap& truth, double noise, unsigned seed = 3) {
  std::mt19937 random(seed);
  std::normal_distribution<double> jitter(0.0, noise);
  std::vector<LatticeSample> holes;
  for (int i = 0; i < 80; ++i) {
    for (int j : {i % 12, (i * 5 + 3) % 12, (i * 7 + 1) % 12}) {
      if (j == (i * 7 + 1) % 12 && i % 3 != 0) continue;
      const RealPoint p = truth.At(i, j);
      holes.push_back({i, j, {p.x + jitter(random), p.y + jitter(random)}});
    }
  }
  return holes;
}

// The largest distance, in column pitches, between two maps' cells.
double Apart(const LatticeMap& a, const LatticeMap& b) {
  double most = 0.0;
  for (int i = 0; i < 80; ++i)
    for (int j = 0; j < 12; ++j) {
      const RealPoint p = a.At(i, j), q = b.At(i, j);
      most = std::max(most, std::hypot(p.x - q.x, p.y - q.y));
    }
  return most / Pitch(a);
}

// The affine grid the reader would have fitted: the one touching the card
// in its middle; labels: each hole given that grid's nearest cell.
struct Seed {
  RealPoint origin, columnStep, rowStep;
};
Seed MiddleSeed(const LatticeMap& truth) {
  Seed s;
  truth.Tangent(39.5, 5.5, s.origin, s.columnStep, s.rowStep);
  return s;
}
void LabelBySeed(std::vector<LatticeSample>& holes, const Seed& s) {
  const LatticeMap affine = LatticeMap::FromAffine(s.origin, s.columnStep, s.rowStep);
  for (LatticeSample& h : holes) {
    double u = 0.0, v = 0.0;
    ASSERT_TRUE(affine.Cell(h.at, u, v));
    h.i = static_cast<int>(std::clamp(std::round(u), 0.0, 79.0));
    h.j = static_cast<int>(std::clamp(std::round(v), 0.0, 11.0));
  }
}

TEST(LatticeMap, CellTangentAndHalfTurnAgreeWithTheMap) {
  const LatticeMap m = Photo(0.15, 0.05);
  const LatticeMap turned = m.HalfTurned();
  for (auto [i, j] : {std::pair{0.0, 0.0}, {79.0, 11.0}, {12.5, 3.0}, {60.0, 9.25}}) {
    const RealPoint p = m.At(i, j);
    double u = 0.0, v = 0.0;
    ASSERT_TRUE(m.Cell(p, u, v));
    EXPECT_NEAR(u, i, 1e-9);
    EXPECT_NEAR(v, j, 1e-9);
    const RealPoint q = turned.At(79.0 - i, 11.0 - j);
    EXPECT_NEAR(q.x, p.x, 1e-9);
    EXPECT_NEAR(q.y, p.y, 1e-9);
    // The tangent grid meets the map at (i, j), its steps the map's slopes.
    RealPoint o, c, r;
    m.Tangent(i, j, o, c, r);
    EXPECT_NEAR(o.x + i * c.x + j * r.x, p.x, 1e-9);
    EXPECT_NEAR(o.y + i * c.y + j * r.y, p.y, 1e-9);
    const double d = 1e-5;
    const RealPoint pi = m.At(i + d, j), pj = m.At(i, j + d);
    EXPECT_NEAR((pi.x - p.x) / d, c.x, 1e-4);
    EXPECT_NEAR((pi.y - p.y) / d, c.y, 1e-4);
    EXPECT_NEAR((pj.x - p.x) / d, r.x, 1e-4);
    EXPECT_NEAR((pj.y - p.y) / d, r.y, 1e-4);
  }
}

// A keystoned card, its holes labelled by the affine grid that fits its
// middle (the ends' holes a part of a pitch off it, some given a
// neighbour's cell): the map is taken and lies on the true lattice.
TEST(FitLatticeMap, RecoversAKeystonedLatticeFromItsHoles) {
  for (double keystone : {0.08, 0.15, -0.25}) {
    SCOPED_TRACE(keystone);
    const LatticeMap truth = Photo(keystone, 0.04);
    std::vector<LatticeSample> holes = Holes(truth, 0.3);
    const Seed seed = MiddleSeed(truth);
    LabelBySeed(holes, seed);
    const LatticeMapFit fit = FitLatticeMap(holes, seed.origin, seed.columnStep, seed.rowStep);
    EXPECT_TRUE(fit.taken);
    EXPECT_LT(Apart(truth, fit.map), 0.03);
    EXPECT_LT(fit.mapResidual, 0.25 * fit.affineResidual);
  }
}

// Print merged with a hole moves its centroid: a tenth of the holes off by
// up to a third of a pitch must not pull the map off the others.
TEST(FitLatticeMap, HolesMovedByPrintDoNotPullTheMap) {
  const LatticeMap truth = Photo(0.2);
  std::vector<LatticeSample> holes = Holes(truth, 0.3);
  for (size_t k = 0; k < holes.size(); k += 10) holes[k].at.x += 4.5;
  const Seed seed = MiddleSeed(truth);
  LabelBySeed(holes, seed);
  const LatticeMapFit fit = FitLatticeMap(holes, seed.origin, seed.columnStep, seed.rowStep);
  EXPECT_TRUE(fit.taken);
  EXPECT_LT(Apart(truth, fit.map), 0.04);
}

// Not taken: a flat card (the affine grid fits as well), holes that do not
// hold the map (one row, or a few columns), and a lattice bent more than a
// photo of a flat card can bend it.
TEST(FitLatticeMap, KeepsTheAffineGridWhereTheMapIsNoBetterOrNotHeld) {
  struct Case {
    const char* name;
    LatticeMap truth;
    int rowOnly;   // >= 0: keep only the holes of this row
    int columnsTo; // keep only the holes of columns below this
  };
  const Case cases[] = {
      {"flat", Photo(0.0), -1, 80},
      {"one row", Photo(0.25), 4, 80},
      {"a few columns", Photo(0.25), -1, 30},
      {"bent beyond a photo", Photo(1.3), -1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LatticeSample> holes;
    for (const LatticeSample& h : Holes(c.truth, 0.3))
      if ((c.rowOnly < 0 || h.j == c.rowOnly) && h.i < c.columnsTo) holes.push_back(h);
    const Seed seed = MiddleSeed(c.truth);
    const LatticeMapFit fit = FitLatticeMap(holes, seed.origin, seed.columnStep, seed.rowStep);
    EXPECT_FALSE(fit.taken);
  }
}

TEST(FitLatticeMap, TooFewHolesLeaveTheAffineGrid) {
  const LatticeMap truth = Photo(0.2);
  std::vector<LatticeSample> holes = Holes(truth, 0.0);
  holes.resize(5);
  const Seed seed = MiddleSeed(truth);
  const LatticeMapFit fit = FitLatticeMap(holes, seed.origin, seed.columnStep, seed.rowStep);
  EXPECT_FALSE(fit.taken);
  EXPECT_LT(Apart(LatticeMap::FromAffine(seed.origin, seed.columnStep, seed.rowStep), fit.map),
            1e-12);
}

}  // namespace
}  // namespace tessaro
