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

// The cells where the map puts them, each column's rectangles laid along the
// map's steps at the column's middle.
CellPlacement PlacementOf(const LatticeMap& map);

}  // namespace tessaro
