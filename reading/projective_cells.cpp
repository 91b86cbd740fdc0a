#include "reading/projective_cells.h"

#include <cmath>
#include <vector>

#include "reading/column_doubt.h"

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
    if (!(i >= 0 && i < kGridColumns && j >= 0 && j < kGridRows)) continue;
    samples.push_back({static_cast<int>(i), static_cast<int>(j), holes[k].Centroid});
  }
  const LatticeMapFit fit = FitLatticeMap(samples, origin, columnStep, rowStep);
  if (!fit.taken) return std::nullopt;
  return fit.map;
}

CellPlacement PlacementOf(const LatticeMap& map) {
  CellPlacement placement;
  constexpr double kMiddleRow = (kGridRows - 1) / 2.0;
  for (int i = 0; i < kGridColumns; ++i) {
    RealPoint origin;
    map.Tangent(i, kMiddleRow, origin, placement.columnStep[static_cast<size_t>(i)],
                placement.rowStep[static_cast<size_t>(i)]);
    for (int j = 0; j < kGridRows; ++j)
      placement.centre[static_cast<size_t>(CellDecisions::Index(i, j))] = map.At(i, j);
  }
  return placement;
}

}  // namespace tessaro
