// The punch lattice under a projective map: a card photographed at a slant
// that the straightening by its edges did not (or could not) make flat keeps
// a lattice whose column and row steps change across the card, which no
// affine grid follows. The holes themselves fix the map: each screened
// hole's centroid against the lattice cell the affine fit gave it, fitted by
// iterated weighted least squares (a hole far off the map counts for
// nothing), and taken only when it clearly fits the holes better than the
// affine grid and bends the lattice no more than a photo of a flat card can.
//
// Cell (i, j), i = 0..79 the grid column index and j = 0..11 the row index
// as in shape/grid.h, lies at the picture point (x, y) = H (i, j, 1)
// (homogeneous, pixels of the scan, x right, y down).
#pragma once

#include <array>
#include <vector>

#include "base/types.h"

namespace tessaro {

struct LatticeMap {
  // Row-major 3 x 3: x = (h0 i + h1 j + h2) / (h6 i + h7 j + h8), y likewise with h3..h5.
  std::array<double, 9> h{};

  // The affine grid origin + i * columnStep + j * rowStep as a map.
  static LatticeMap FromAffine(RealPoint origin, RealPoint columnStep, RealPoint rowStep);
  RealPoint At(double i, double j) const;
  // The (i, j) the map sends to p; false where it sends nothing there (the
  // horizon of the slant) or the map is degenerate.
  bool Cell(RealPoint p, double& i, double& j) const;
  // The affine grid that touches the map at (i, j): its cell (i, j) is the
  // map's, its steps the map's derivatives there.
  void Tangent(double i, double j, RealPoint& origin, RealPoint& columnStep,
               RealPoint& rowStep) const;
  // The same lattice indexed from the other end: cell (i, j) becomes (79 - i, 11 - j).
  LatticeMap HalfTurned() const;
};

// A hole's centroid (pixels) and the cell it was given.
struct LatticeSample {
  int i = 0, j = 0;
  RealPoint at;
};

// A hole lying this far from its cell's point under a map, in column
// pitches, counts for nothing in its fit (the biweight's cut): half way to
// the next column is 0.5, the holes of a clean scan lie within 0.035.
inline constexpr double kLatticeMapCut = 0.3;
// The map is taken only when its residual (root mean square over the holes
// within the cut, column pitches) is at most this share of the affine grid's
// and the affine grid's is at least kLatticeMapLeastResidual: a card the
// affine grid already fits (a flat scan, a photo straightened well) keeps it.
// Clean scans lie within 0.035 pitches of their affine grid (their root
// mean square is well under that); the keystoned photos the map is for,
// 0.09 and more.
inline constexpr double kLatticeMapGain = 0.6;
inline constexpr double kLatticeMapLeastResidual = 0.04;
// A photo of a flat card, steep enough to read, changes its scale across
// the card by at most this factor (opposite edges 2 : 1, as the
// straightening by edges allows, kMostSkew); a map that bends the lattice
// more is no photo's.
inline constexpr double kLatticeMapMostScale = 2.0;
// The holes must hold the map in both directions: cells in at least this
// many columns apart and this many rows apart.
inline constexpr int kLatticeMapColumnSpan = 40;
inline constexpr int kLatticeMapRowSpan = 3;

struct LatticeMapFit {
  bool taken = false;  // the map passed every test below
  LatticeMap map;
  // Root mean square distance, in column pitches, of the holes within the
  // cut from the affine grid's cells and from the map's; the holes within it.
  double affineResidual = 0.0;
  double mapResidual = 0.0;
  int affineHoles = 0, mapHoles = 0;
  // The largest ratio of the map's scale over the lattice (a little beyond
  // it); infinite when the horizon crosses the card.
  double scaleSpread = 1.0;
};

// Fits the map to the samples, seeded by the affine grid (whose cells the
// samples were given), and judges it as the constants above say.
LatticeMapFit FitLatticeMap(const std::vector<LatticeSample>& samples, RealPoint origin,
                            RealPoint columnStep, RealPoint rowStep);

}  // namespace tessaro
