// The lattice a card's holes are punched on. The standard one is the IBM
// 80-column card's (80 x 12 rectangular holes); the others are cards of the
// same outline that are no 80-column card (look-alikes): round holes, 40 or
// 45 columns, a second tier of rows, another pitch. Inches, in the card's
// FRONT frame of card_geometry.h (x from the left edge, y from the top down).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaro::punch {

struct HoleLattice {
  int columns = 80;
  int rows = 12;
  double column1In = 0.251;  // centre of the first column from the left edge
  double columnPitchIn = 0.087;
  double row1In = 0.25;  // centre of the first row from the top edge
  double rowPitchIn = 0.25;
  double holeWidthIn = 0.055;  // a round hole's diameter is its width
  double holeHeightIn = 0.125;
  bool round = false;
  // Rows from rows / 2 on lie this much further down: two tiers of holes.
  double tierGapIn = 0.0;

  double ColumnCentre(int k) const { return column1In + k * columnPitchIn; }
  double RowCentre(int r) const {
    return row1In + r * rowPitchIn + (2 * r >= rows ? tierGapIn : 0.0);
  }
};

// A look-alike's lattice by name ("round-40", "round-90", "pitch-70"), or
// nothing for an unknown name.
std::optional<HoleLattice> LookAlikeLattice(const std::string& name);
const std::vector<std::string>& LookAlikeNames();

}  // namespace tessaro::punch
