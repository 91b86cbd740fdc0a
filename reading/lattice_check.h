// Whether a card's holes lie on the 80 x 12 lattice of an IBM 80-column
// card. A card of the same outline punched on another lattice (round holes,
// 40 or 45 columns, two tiers, another pitch) is no such card: its holes are
// round (whether or not they pass the hole model) or lie between the cells
// of the grid fitted to them. Such a card is refused, never read; a card
// without holes fits the lattice (a blank card).
//
// Measured after ReadCard on the card read last (the pipeline's grid and
// holes); pixels of the scan.
#pragma once

#include <cstdint>

#include "reading/pipeline.h"

namespace tessaro {

struct LatticeFigures {
  int32_t holes = 0;  // pieces that passed the hole model
  // Of those that are not round, the ones whose centroid lies off every
  // cell centre of the grid (a quarter pitch or more across or along).
  int32_t holesOffCell = 0;
  // Pieces inside the card that failed the hole model yet are solid, round
  // and about a hole's size (a round hole, say); print strokes and field
  // lines are not.
  int32_t foreign = 0;
  // Round pieces (foreign ones, and holes that are round, not oblong) that
  // share a column or row line with another round piece (dust seldom does).
  int32_t roundInLine = 0;
  // Of the pieces that passed the hole model, how many there are and how
  // many of them are round.
  int32_t holePieces = 0;
  int32_t roundHoles = 0;
  // The pitch across the columns and along the rows, in the grid's pitches,
  // on which the holes fall clearly better than on the grid's own; 1 when
  // none does.
  double columnPitch = 1.0;
  double rowPitch = 1.0;
};

// The figures of `card`, read last by the pipeline (its grid, as fitted or
// placed by the outline).
LatticeFigures MeasureLattice(const ReadingPipeline& pipeline, int32_t card,
                              const CardReading& reading);

// Round pieces in line and holes off their cell together are misplaced.
// The archival cards of the tests, fronts with their print included, have
// at most 4 misplaced in 53 (none of them round); a card of the sample deck
// under 20 round specks of 0.6 a hole's area at most 4 round in line; a
// 40-column card of round holes has every hole round, a card of 0.1 in
// pitch over a third of its holes off their cells. A card is off the
// lattice when its holes fall on another pitch, or when this share of its
// pieces (holes and foreign ones) is round in line (at least
// kLatticeRoundLeast: a single character's punches) or misplaced (at least
// kLatticeMisplacedLeast). A card whose holes, at least kLatticeRoundLeast
// of them, are all round is off the lattice wherever they lie: the
// 80-column hole is oblong, and round holes that a grid placed by the
// outline puts a few hundredths of a pitch out of line (a single character
// of two punches on a turned card at 60 dpi) are not told apart from dust
// by their places. The 80-column card's holes rendered at 40-50 dpi with
// blur are round one in 40 at worst (axes 1.22 apart), on the archival
// cards never.
// What cannot be told: a 70-column card of 0.1 in pitch punched in its
// first column only has the 80-column card's holes 0.011 in (0.12 pitch)
// from the 80-column card's first column, well within where a grid placed
// by the outline puts real holes; such a card reads as that column's
// character. Two small round holes (0.07 in) at 60 dpi come out at 0.4 of
// a hole's area with axes up to 1.33 apart, as dust does.
inline constexpr int32_t kLatticeRoundLeast = 2;
inline constexpr int32_t kLatticeMisplacedLeast = 6;
inline constexpr double kLatticeMisplacedShare = 0.3;

// True when the figures say the holes are not on the 80 x 12 lattice.
bool OffTheLattice(const LatticeFigures& figures);

}  // namespace tessaro
