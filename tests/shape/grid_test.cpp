#include "shape/grid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <numbers>
#include <random>
#include <string>
#include <utility>

#include "base/errors.h"
#include "base/format.h"
#include "model_fixture.h"
#include "shape/card_model.h"
#include "shape/likelihood.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using testing::CardModel;

// The plain loop: every hole against all 960 cells.
double FullLoop(const momenten& holes, RealPoint O, RealPoint C, RealPoint R, matrix& m, kolom& k,
                Trace console) {
  m.assign(7, kolom(7, 0.0));
  k.assign(7, 0.0);
  double total = 0.0;
  Schuine s(console);
  for (size_t h = 1; h < holes.size(); ++h) {
    s.SetShape(holes[h].MomentXX, holes[h].MomentYY, holes[h].MomentXY, holes[h].Centroid);
    double sx, sy, sxy;
    s.GetCoefficients(sx, sy, sxy);
    const RealPoint c = holes[h].Centroid;
    for (int i = 0; i < 80; ++i) {
      for (int j = 0; j < 12; ++j) {
        const double gi = i, gj = j;
        const RealPoint P{gi * C.x + O.x + gj * R.x, gi * C.y + O.y + gj * R.y};
        const double w = s.Likelihood(P);
        total += w;
        const double wa = w * sx, wb = w * sy, wc = -w * sxy;
        const double g[4] = {0.0, 1.0, gi, gj};
        for (int r = 1; r <= 3; ++r) {
          for (int q = 1; q <= 3; ++q) {
            m[r][q] += wb * g[r] * g[q];
            m[r][q + 3] += wc * g[r] * g[q];
            m[r + 3][q] += wc * g[r] * g[q];
            m[r + 3][q + 3] += wa * g[r] * g[q];
          }
        }
        const double t1 = wb * c.x + wc * c.y, t2 = wc * c.x + wa * c.y;
        for (int r = 1; r <= 3; ++r) {
          k[r] += g[r] * t1;
          k[r + 3] += g[r] * t2;
        }
      }
    }
  }
  return total;
}

// Area block of a hole: a w x h rectangle turned by angle, at centre.
ShapeMoments Hole(RealPoint centre, double w, double h, double angle) {
  const double a = w * w / 12.0, b = h * h / 12.0;
  const double c = std::cos(angle), s = std::sin(angle);
  ShapeMoments m;
  m.Area = -w * h;
  m.Centroid = centre;
  m.MomentXX = a * c * c + b * s * s;
  m.MomentYY = a * s * s + b * c * c;
  m.MomentXY = (a - b) * s * c;
  return m;
}

struct Grid {
  RealPoint O, C, R;
};

// The grid of a card at resolution res, turned by angle about the origin.
Grid TurnedGrid(double res, double angle, RealPoint shift) {
  const double c = std::cos(angle), s = std::sin(angle);
  auto turn = [&](RealPoint p) { return RealPoint{c * p.x - s * p.y, s * p.x + c * p.y}; };
  RealPoint o = turn({5.7125 * res, -6.75 * res});
  return {{o.x + shift.x, o.y + shift.y}, turn({2.225 * res, 0}), turn({0, -6.315 * res})};
}

RealPoint Cell(const Grid& g, double i, double j) {
  return {i * g.C.x + g.O.x + j * g.R.x, i * g.C.y + g.O.y + j * g.R.y};
}

void ExpectIdentical(const momenten& holes, const Grid& g, const std::string& what) {
  BufferTrace fastConsole, fullConsole;
  matrix mf, mr;
  kolom kf, kr;
  // An error must come from both or from neither (Likelihood overflows the
  // same way in both loops).
  std::string fastError, fullError;
  double tf = 0.0, tr = 0.0;
  try {
    tf = GridSystem(holes, g.O, g.C, g.R, mf, kf, fastConsole);
  } catch (const NumericError& e) {
    fastError = e.what();
  }
  try {
    tr = FullLoop(holes, g.O, g.C, g.R, mr, kr, fullConsole);
  } catch (const NumericError& e) {
    fullError = e.what();
  }
  EXPECT_EQ(fastConsole.Lines(), fullConsole.Lines()) << what;
  EXPECT_EQ(fastError, fullError) << what;
  if (!fastError.empty() || !fullError.empty()) return;
  EXPECT_EQ(tf, tr) << what;
  ASSERT_EQ(mf.size(), 7u);
  ASSERT_EQ(kf.size(), 7u);
  for (int r = 0; r < 7; ++r) {
    ASSERT_EQ(mf[r].size(), 7u);
    EXPECT_EQ(kf[r], kr[r]) << what << " kolom " << r;
    for (int c = 0; c < 7; ++c)
      EXPECT_EQ(mf[r][c], mr[r][c]) << what << " matrix " << r << "," << c;
  }
}

TEST(GridStart, OnTheModelItselfAndHalfTurned) {
  for (double R : {1.0, 11.811}) {
    Ponskaart model = CardModel(R);
    const Trace console;
    const Contour self = [&] {
      Contour c;
      c.AssignPolygon(model.Polygon);
      c.ComputeMoments();
      return c;
    }();
    const ModelPose pose = model.FitModel(self, false, console);
    RealPoint O, C, Rs;
    model.GridStart(self.AreaMoments, pose, O, C, Rs);
    const double tol = 1e-9 * R;
    EXPECT_NEAR(O.x, 5.7125 * R, tol);
    EXPECT_NEAR(O.y, -6.75 * R, tol);
    EXPECT_NEAR(C.x, 2.225 * R, tol);
    EXPECT_NEAR(C.y, 0.0, tol);
    EXPECT_NEAR(Rs.x, 0.0, tol);
    EXPECT_NEAR(Rs.y, -6.315 * R, tol);

    // Half a turn about the centroid: the grid turns with the card.
    Jordan turned;
    const RealPoint c = model.AreaMoments.Centroid;
    for (RealPoint p : model.Polygon) turned.push_back({2 * c.x - p.x, 2 * c.y - p.y});
    Contour spec;
    spec.AssignPolygon(turned);
    spec.ComputeMoments();
    BufferTrace lines;
    const ModelPose turnedPose = model.FitModel(spec, true, lines);
    EXPECT_EQ(lines.Lines()[0], "Axes Reversed");
    model.GridStart(spec.AreaMoments, turnedPose, O, C, Rs);
    EXPECT_EQ(FormatFixed(O.x / R, 0, 5), "180.89759");
    EXPECT_EQ(FormatFixed(O.y / R, 0, 5), "-76.08878");
    EXPECT_NEAR(C.x, -2.225 * R, tol);
    EXPECT_NEAR(C.y, 0.0, tol);
    EXPECT_NEAR(Rs.x, 0.0, tol);
    EXPECT_NEAR(Rs.y, 6.315 * R, tol);
  }
}

TEST(GridSystem, HolesOnCellsPullTheSolutionOntoTheGrid) {
  // Holes exactly on cells of a known grid: every other cell is far, so the
  // weights are 1 for the own cell and the equations' solution is the grid.
  const Grid g = TurnedGrid(11.811, 0.01, {40, 1100});
  momenten holes(1);
  const int cells[][2] = {{0, 0}, {79, 0}, {0, 11}, {79, 11}, {40, 5}, {13, 7}};
  for (const auto& c : cells) holes.push_back(Hole(Cell(g, c[0], c[1]), 16.8, 41.3, 0.01));
  matrix m;
  kolom k;
  const Trace console;
  const double total = GridSystem(holes, g.O, g.C, g.R, m, k, console);
  EXPECT_NEAR(total, 6.0, 1e-4);  // neighbouring cells add a few 1e-7
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(m[0][i], 0.0);
    EXPECT_EQ(m[i][0], 0.0);
    for (int j = 0; j < 7; ++j) EXPECT_EQ(m[i][j], m[j][i]) << i << "," << j;
  }
  EXPECT_EQ(k[0], 0.0);
  // With weights of (almost exactly) 1 the normal equations hold for the
  // true grid parameters u: matrix * u = kolom.
  const double u[7] = {0, g.O.x, g.C.x, g.R.x, g.O.y, g.C.y, g.R.y};
  for (int r = 1; r <= 6; ++r) {
    double lhs = 0.0;
    for (int c = 1; c <= 6; ++c) lhs += m[r][c] * u[c];
    EXPECT_NEAR(lhs, k[r], 1e-6 * (std::fabs(k[r]) + 1.0)) << r;
  }
}

TEST(GridSystem, NoHolesAndFarHoles) {
  const Grid g = TurnedGrid(11.811, 0.0, {0, 1000});
  const Trace console;
  matrix m;
  kolom k;
  for (const momenten& holes :
       {momenten{}, momenten(1), momenten{ShapeMoments{}, Hole({-500, -500}, 17, 41, 0)}}) {
    EXPECT_EQ(GridSystem(holes, g.O, g.C, g.R, m, k, console), 0.0);
    ASSERT_EQ(m.size(), 7u);
    ASSERT_EQ(k.size(), 7u);
    for (int r = 0; r < 7; ++r) {
      EXPECT_EQ(k[r], 0.0);
      for (int c = 0; c < 7; ++c) EXPECT_EQ(m[r][c], 0.0);
    }
  }
}

TEST(GridSystem, ExchangingHolesChangesOnlyRounding) {
  const Grid g = TurnedGrid(11.811, -0.02, {30, 1050});
  momenten holes(1);
  holes.push_back(Hole({Cell(g, 3, 4).x + 2.0, Cell(g, 3, 4).y - 3.0}, 16, 40, 0.1));
  holes.push_back(Hole({Cell(g, 60, 9).x - 4.0, Cell(g, 60, 9).y + 1.0}, 17, 42, -0.05));
  momenten swapped = holes;
  std::swap(swapped[1], swapped[2]);
  const Trace console;
  matrix m1, m2;
  kolom k1, k2;
  const double t1 = GridSystem(holes, g.O, g.C, g.R, m1, k1, console);
  const double t2 = GridSystem(swapped, g.O, g.C, g.R, m2, k2, console);
  EXPECT_GT(t1, 0.5);
  EXPECT_NEAR(t1, t2, 1e-13);
  for (int r = 1; r <= 6; ++r) {
    EXPECT_NEAR(k1[r], k2[r], 1e-12 * std::fabs(k1[r]));
    for (int c = 1; c <= 6; ++c) EXPECT_NEAR(m1[r][c], m2[r][c], 1e-12 * std::fabs(m1[r][c]));
  }
}

TEST(GridSystem, SkippingFarCellsGivesTheFullLoopsSumsExactly) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  for (int trial = 0; trial < 60; ++trial) {
    const double res = 2.0 + 20.0 * uni(rng);
    const Grid g = TurnedGrid(res, (uni(rng) - 0.5) * 7.0, {uni(rng) * 3000, uni(rng) * 3000});
    momenten holes(1);
    const int n = 1 + static_cast<int>(uni(rng) * 40);
    for (int h = 0; h < n; ++h) {
      const RealPoint cell = Cell(g, uni(rng) * 85 - 3, uni(rng) * 14 - 1);
      // Mostly hole-sized, now and then tiny, huge or long and thin.
      double size = res * (0.5 + uni(rng) * 2.5);
      const double pick = uni(rng);
      if (pick < 0.1) size = res * 0.05;
      if (pick > 0.93) size = res * 60.0;
      const double aspect = pick > 0.85 && pick <= 0.93 ? 400.0 : 0.3 + uni(rng) * 3.0;
      holes.push_back(
          Hole({cell.x + (uni(rng) - 0.5) * res * 3, cell.y + (uni(rng) - 0.5) * res * 8}, size,
               size * aspect, uni(rng) * 6.3));
    }
    ExpectIdentical(holes, g, "trial " + std::to_string(trial));
  }
}

TEST(NonZeroCells, EveryCellOutsideTheRangeHasLikelihoodZero) {
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  BufferTrace console;
  Schuine hole(console);
  int narrowed = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const double res = 2.0 + 20.0 * uni(rng);
    const Grid g = TurnedGrid(res, (uni(rng) - 0.5) * 7.0, {uni(rng) * 3000, uni(rng) * 3000});
    const RealPoint cell = Cell(g, uni(rng) * 85 - 3, uni(rng) * 14 - 1);
    const double size = res * (0.3 + uni(rng) * 3.0);
    const ShapeMoments m = Hole(cell, size, size * (0.3 + uni(rng) * 3.0), uni(rng) * 6.3);
    hole.SetShape(m.MomentXX, m.MomentYY, m.MomentXY, m.Centroid);
    const CellRange r = NonZeroCells(hole, g.O, g.C, g.R);
    narrowed += (r.iHi - r.iLo + 1) * (r.jHi - r.jLo + 1) < kGridColumns * kGridRows;
    for (int i = 0; i < kGridColumns; ++i) {
      for (int j = 0; j < kGridRows; ++j) {
        if (i >= r.iLo && i <= r.iHi && j >= r.jLo && j <= r.jHi) continue;
        const RealPoint P{i * g.C.x + g.O.x + j * g.R.x, i * g.C.y + g.O.y + j * g.R.y};
        ASSERT_EQ(hole.Likelihood(P), 0.0) << "trial " << trial << " cell " << i << "," << j;
      }
    }
  }
  EXPECT_GT(narrowed, 150);
}

// The range is no wider than the ellipse plus the rounding margins, so the
// cells that matter are those just inside the cut, with steps and holes as
// badly conditioned as the bound accepts: wherever such a cell scores above
// 0, it must be in the range.
TEST(NonZeroCells, CellsJustInsideTheCutAreInTheRange) {
  std::mt19937_64 rng(4099);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  const double cut = 4.0 * std::numbers::pi * std::numbers::pi;
  const Trace console;
  Schuine hole(console);
  int scored = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const double res = 2.0 + 20.0 * uni(rng);
    Grid g = TurnedGrid(res, (uni(rng) - 0.5) * 7.0, {uni(rng) * 3000, uni(rng) * 3000});
    if (trial % 3 == 1) {
      // Row steps all but parallel to the column steps (down to 1e-6 of the
      // determinant's size).
      const double t = std::pow(10.0, -6.0 * uni(rng));
      g.R = {g.C.x * 2.8 + t * g.R.x, g.C.y * 2.8 + t * g.R.y};
    }
    // A hole's moments, at times within 1e-5 of singular.
    const double xx = res * res * (0.1 + 10.0 * uni(rng));
    const double yy = res * res * (0.1 + 10.0 * uni(rng));
    const double rho = (uni(rng) < 0.5 ? 1.0 : -1.0) *
                       (trial % 3 == 2 ? 1.0 - std::pow(10.0, -1.0 - 4.0 * uni(rng)) : uni(rng));
    const double xy = rho * std::sqrt(xx * yy);
    // The centre that puts one cell at the far end of the hole's ellipse
    // q <= cut * (1 - 1e-12) along i or j: S n / sqrt(n'Sn) * sqrt(cut) for
    // n the row of the steps' inverse, S the moment matrix (W^-1).
    const int i = static_cast<int>(uni(rng) * kGridColumns);
    const int j = static_cast<int>(uni(rng) * kGridRows);
    const RealPoint P{i * g.C.x + g.O.x + j * g.R.x, i * g.C.y + g.O.y + j * g.R.y};
    const double det = g.C.x * g.R.y - g.R.x * g.C.y;
    const int side = trial % 4;
    const double sign = side < 2 ? 1.0 : -1.0;
    const RealPoint n =
        side % 2 == 0 ? RealPoint{g.R.y / det, -g.R.x / det} : RealPoint{-g.C.y / det, g.C.x / det};
    const RealPoint Sn{xx * n.x + xy * n.y, xy * n.x + yy * n.y};
    const double scale = sign * std::sqrt(cut * (1.0 - 1e-12) / (n.x * Sn.x + n.y * Sn.y));
    hole.SetShape(xx, yy, xy, {P.x - scale * Sn.x, P.y - scale * Sn.y});
    if (!(hole.Likelihood(P) > 0.0)) continue;
    ++scored;
    const CellRange r = NonZeroCells(hole, g.O, g.C, g.R);
    EXPECT_TRUE(i >= r.iLo && i <= r.iHi && j >= r.jLo && j <= r.jHi)
        << "trial " << trial << ": cell " << i << "," << j << " outside " << r.iLo << ".." << r.iHi
        << ", " << r.jLo << ".." << r.jHi;
  }
  EXPECT_GT(scored, 1000);
}

TEST(GridSystem, DegenerateGridsAndHolesFallBackToTheFullLoop) {
  const double res = 11.811;
  const Grid good = TurnedGrid(res, 0.2, {100, 1000});
  momenten holes(1);
  holes.push_back(Hole(Cell(good, 10, 3), 17, 41, 0.2));
  holes.push_back(Hole(Cell(good, 70, 8), 17, 41, 0.2));
  // A hole with a singular moment matrix and one nearly so.
  ShapeMoments line = Hole(Cell(good, 20, 2), 17, 41, 0.2);
  line.MomentXY = std::sqrt(line.MomentXX * line.MomentYY);
  holes.push_back(line);
  ShapeMoments thin = line;
  thin.MomentXY *= 1.0 - 1e-9;
  holes.push_back(thin);
  // A hole whose moment matrix is not positive definite: the determinant is
  // positive but q is negative everywhere, and Likelihood says "ALARM".
  ShapeMoments bad = Hole(Cell(good, 40, 6), 17, 41, 0.0);
  bad.MomentXX = bad.MomentYY = -1e7;
  // One with a negative determinant.
  ShapeMoments cross = Hole(Cell(good, 50, 6), 17, 41, 0.0);
  cross.MomentXY = 2.0 * std::sqrt(cross.MomentXX * cross.MomentYY);
  holes.push_back(cross);

  const Grid grids[] = {
      good,
      {good.O, {0, 0}, good.R},                                   // no column step
      {good.O, good.C, {0, 0}},                                   // no row step
      {good.O, good.C, {good.C.x * 2.5, good.C.y * 2.5}},         // parallel steps
      {good.O, good.C, {good.C.x * 2.5 + 1e-9, good.C.y * 2.5}},  // all but parallel
      {{1e12, -1e12}, good.C, good.R},                            // far away
      {good.O, {1e-3, 0}, {0, 1e-3}},                             // all cells in one spot
  };
  momenten withBad = holes;
  withBad.push_back(bad);
  int n = 0;
  for (const Grid& g : grids) {
    ExpectIdentical(holes, g, "grid " + std::to_string(n));
    ExpectIdentical(withBad, g, "grid " + std::to_string(n) + " with a negative definite hole");
    ++n;
  }

  BufferTrace console;
  matrix m;
  kolom k;
  GridSystem(withBad, good.O, good.C, good.R, m, k, console);
  bool alarm = false;
  for (const std::string& l : console.Lines()) alarm = alarm || l == "ALARM";
  EXPECT_TRUE(alarm);
}

TEST(GridSystem, NonFiniteEquationsAreAnError) {
  const Grid g = TurnedGrid(11.811, 0.0, {0, 1000});
  momenten holes(1);
  holes.push_back(Hole({INFINITY, 500}, 17, 41, 0.0));
  matrix m;
  kolom k;
  const Trace console;
  EXPECT_THROW(GridSystem(holes, g.O, g.C, g.R, m, k, console), NumericError);
}

// Not a timed check: prints how much the skipping saves on a typical card.
TEST(GridSystem, PrintsTheTimeSaved) {
  const double res = 11.811;
  const Grid g = TurnedGrid(res, 0.01, {50, 1200});
  momenten holes(1);
  for (int i = 0; i < 80; ++i) {
    for (int j : {(i * 7) % 12, (i * 5 + 3) % 12})
      holes.push_back(Hole(Cell(g, i + 0.1, j - 0.05), 16.8, 41.3, 0.01));
  }
  const Trace console;
  matrix m;
  kolom k;
  using Clock = std::chrono::steady_clock;
  const int reps = 20;
  double fast = 0, full = 0;
  auto t0 = Clock::now();
  for (int r = 0; r < reps; ++r) fast += GridSystem(holes, g.O, g.C, g.R, m, k, console);
  auto t1 = Clock::now();
  for (int r = 0; r < reps; ++r) full += FullLoop(holes, g.O, g.C, g.R, m, k, console);
  auto t2 = Clock::now();
  EXPECT_EQ(fast, full);
  const double msFast = std::chrono::duration<double, std::milli>(t1 - t0).count() / reps;
  const double msFull = std::chrono::duration<double, std::milli>(t2 - t1).count() / reps;
  std::cout << "GridSystem, " << holes.size() - 1 << " holes: " << FormatFixed(msFast, 0, 3)
            << " ms per pass, full loop " << FormatFixed(msFull, 0, 3) << " ms ("
            << FormatFixed(msFull / msFast, 0, 1) << "x)\n";
}

}  // namespace
}  // namespace tessaro
