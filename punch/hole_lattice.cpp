#include "punch/hole_lattice.h"

namespace tessaro::punch {

std::optional<HoleLattice> LookAlikeLattice(const std::string& name) {
  HoleLattice l;
  if (name == "round-40") {
    // 40 columns of round holes across the card, 12 rows.
    l.columns = 40;
    l.column1In = 0.32;
    l.columnPitchIn = 0.172;
    l.holeWidthIn = l.holeHeightIn = 0.1;
    l.round = true;
  } else if (name == "round-90") {
    // 45 columns, two tiers of six rows of small round holes.
    l.columns = 45;
    l.column1In = 0.26;
    l.columnPitchIn = 0.156;
    l.row1In = 0.22;
    l.rowPitchIn = 0.225;
    l.tierGapIn = 0.15;
    l.holeWidthIn = l.holeHeightIn = 0.07;
    l.round = true;
  } else if (name == "pitch-70") {
    // The 80-column card's holes at a wider pitch: 70 columns of 0.1 in.
    l.columns = 70;
    l.column1In = 0.24;
    l.columnPitchIn = 0.1;
  } else if (name != "standard") {
    return std::nullopt;
  }
  return l;
}

const std::vector<std::string>& LookAlikeNames() {
  static const std::vector<std::string> names = {"round-40", "round-90", "pitch-70"};
  return names;
}

}  // namespace tessaro::punch
