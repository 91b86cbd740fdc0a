// The reader's side of the lattice's projective map (shape/projective_grid.h):
// the map fitted to a card's screened holes after the affine grid, and the
// cells placed by it for their decisions.
//
// Pixels of the scan; holes: area blocks from index 1 (index 0 unused), as
// the grid fit takes them.
#pragma once

#include <optional>

#include "base/types.h"
#include "reading/cell_decisions.h"
#include "shape/lattice_moments.h"
#include "shape/projective_grid.h"

namespace tessaro {

// The map of the holes, each given the affine grid's nearest cell (holes
// over no cell left out); nothing when the map is not taken (the affine
// grid fits them as well, the holes do not hold it, or it bends the lattice
// more than a photo can).
std::optional<LatticeMap> HoleLatticeMap(const momenten& holes, RealPoint origin,
                                         RealPoint columnStep, RealPoint rowStep);

// Whether the card's outline (pixels of the scan) runs where the map puts
// the card's edges round its lattice: at least kOutlineOnMapShare of its
// length within kOutlineOnMapMm of them, the corners (the cut one, worn
// rounded ones) left out. The map's lattice is registered on the card only by
// the affine grid it grew from, which the outline placed; an outline that
// an object, a shadow or a torn edge made other than the card's may have
// placed it a column off, and only the perspective the affine grid could
// not follow would have said so: such a card keeps its affine grid.
inline constexpr double kOutlineOnMapMm = 0.9;
inline constexpr double kOutlineOnMapShare = 0.97;
bool OutlineConfirmsMap(const LatticeMap& map, const Jordan& outline);

// The cells where the map puts them, each column's rectangles laid along the
// map's steps at the column's middle.
CellPlacement PlacementOf(const LatticeMap& map);

}  // namespace tessaro
