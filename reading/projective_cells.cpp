/*
 * Replaces an affine grid by a projective one where the holes call for it. Hole centroids paired
 * with their nearest affine cells yield a map, a walk along the card's outline accepts or refuses
 * it, and an accepted map is sampled into cell centres and steps. The functions share no state;
 * ReadCard calls them in this order and drops the map if the outline refuses it.
 */
#include "reading/projective_cells.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "reading/column_doubt.h"
#include "shape/card_geometry.h"

namespace tessaro {

std::optional<LatticeMap> HoleLatticeMap(const momenten& holes, RealPoint origin,
                                         RealPoint columnStep, RealPoint rowStep) {
  const GridPlacement grid{origin, columnStep, rowStep};
  std::vector<LatticeSample> samples;
  samples.reserve(holes.size());
  for (size_t k = 1; k < holes.size(); ++k) {
    double u = 0.0, v = 0.0;
    if (!grid.CellCoordinates(holes[k].Centroid, u, v)) continue;
    const double i = std::round(u), j = std::round(v);
    // Tested as doubles and negated, so a NaN is dropped too and the casts below stay in range.
    // With 80 columns, u = -0.4 rounds to column 0 and is kept, u = 79.6 rounds to 80 and is not.
    if (!(i >= 0 && i < kGridColumns && j >= 0 && j < kGridRows)) continue;
    samples.push_back({static_cast<int>(i), static_cast<int>(j), holes[k].Centroid});
  }
  const LatticeMapFit fit = FitLatticeMap(samples, origin, columnStep, rowStep);
  if (!fit.taken) return std::nullopt;
  return fit.map;
}

bool OutlineConfirmsMap(const LatticeMap& map, const Jordan& outline) {
  namespace geometry = tessaro::card;
  // The card's edges in lattice coordinates: a card is 7.375 x 3.25 in,
  // the centre of its first column 0.251 in from its edge and of its first
  // row 0.25 in (the same from the other edges), so the lattice is centred
  // on the card whichever way round it was fitted.
  constexpr double kCardWidthIn = 7.375, kCardHeightIn = 3.25;
  constexpr double kColumn1In = 0.251, kRow12In = 0.25;
  const double left = -kColumn1In / geometry::kColumnPitchIn;
  const double right = (kCardWidthIn - kColumn1In) / geometry::kColumnPitchIn;
  const double top = -kRow12In / geometry::kRowPitchIn;
  const double bottom = (kCardHeightIn - kRow12In) / geometry::kRowPitchIn;
  const double columnMm = geometry::kColumnPitchIn * geometry::kMmPerInch;
  const double rowMm = geometry::kRowPitchIn * geometry::kMmPerInch;
  // The corners: the cut (6 x 11 mm) and rounded ones, well clear.
  const double cornerU = 14.0 / columnMm, cornerV = 14.0 / rowMm;
  double on = 0.0, all = 0.0;
  const size_t n = outline.size();
  for (size_t k = 0; k < n; ++k) {
    const RealPoint a = outline[k], b = outline[(k + 1) % n];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // Steps of at most a pixel, sampled at their middles: length 2.5 gives 3, at t = 1/6, 1/2 and
    // 5/6. The minimum of 1 avoids dividing by zero on a repeated point.
    const int steps = std::max(1, static_cast<int>(std::ceil(length)));
    for (int s = 0; s < steps; ++s) {
      const double t = (s + 0.5) / steps;
      double u = 0.0, v = 0.0;
      if (!map.Cell({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, u, v)) {
        // A point the map cannot place counts against it.
        all += length / steps;
        continue;
      }
      const double du = std::min(std::abs(u - left), std::abs(u - right));
      const double dv = std::min(std::abs(v - top), std::abs(v - bottom));
      // Both distances must be small: near one edge only is the middle of a side.
      if (du < cornerU && dv < cornerV) continue;
      all += length / steps;
      const double mm = std::min(du * columnMm, dv * rowMm);
      if (mm <= kOutlineOnMapMm) on += length / steps;
    }
  }
  // Without all > 0, an empty outline would pass as 0 >= 0.
  return all > 0.0 && on >= kOutlineOnMapShare * all;
}

CellPlacement PlacementOf(const LatticeMap& map) {
  CellPlacement placement;
  constexpr double kMiddleRow = (kGridRows - 1) / 2.0;
  for (int i = 0; i < kGridColumns; ++i) {
    RealPoint origin;
    // Only the steps are kept; the centres below come from the map itself.
    map.Tangent(i, kMiddleRow, origin, placement.columnStep[static_cast<size_t>(i)],
                placement.rowStep[static_cast<size_t>(i)]);
    for (int j = 0; j < kGridRows; ++j)
      placement.centre[static_cast<size_t>(CellDecisions::Index(i, j))] = map.At(i, j);
  }
  return placement;
}

}  // namespace tessaro
