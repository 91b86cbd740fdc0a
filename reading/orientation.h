// The orientation of a card by evidence: which of the four readings of its
// fitted grid (as fitted, half turn, mirror image, mirror half turn) the cut
// corner and the code favour.
//
// The punch grid is symmetric on the card (first and last column, first and
// last row, equally far from the edges), so the four readings are the same
// lattice with its cells renumbered, and the holes sit on it equally well:
// only the cut corner and the code can tell them apart. A half turn maps
// row 12 onto row 9, so letters (a zone and a digit punch) stop decoding;
// a mirror image keeps every column's pattern and only reverses their order,
// so the code never tells a card from its mirror image. That is settled by
// the cut corner (the side check refuses a card whose mirror image fits
// better; the scan reader reads a whole picture's mirror image) and by the
// print: a card showing the digits printed on a front is read in mirror
// image. On a front the digits 0-9 are printed in rows 0-9 of every column
// and rows 12 and 11 are left for the field's own print, so which pair of
// end rows is the barer one tells which way up the card lies.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/types.h"
#include "shape/card_model.h"
#include "shape/grid.h"

namespace tessaro {

enum class CardOrientation { AsIs, HalfTurn, Mirrored, MirroredHalfTurn };

// "as-is", "half-turn", "mirrored", "mirrored-half-turn".
const char* OrientationName(CardOrientation orientation);
// The same reading of the card, seen in the picture's mirror image.
CardOrientation Mirrored(CardOrientation orientation);

// The reason given for a card whose orientation is not sure.
inline constexpr const char* kOrientationNotSure =
    "orientation not sure: no clear cut corner and the code does not decide";

// The reason given for a card read as a front because only its mirror image
// passed the side check, when no print shows on it: the back of a card cut
// on the other top corner looks just the same, columns in the other order.
inline constexpr const char* kSideNotSure =
    "side not sure: read as a front, but no print shows it is one";

// The reason given for a card whose cut corner, code and print do not agree
// on which way up it lies.
inline constexpr const char* kOrientationDisputed =
    "orientation not sure: the cut corner, the code and the print disagree";

// The reason given for a card whose print shows a front but whose mirror
// image the side check refuses (its cut corner is that of a back).
inline constexpr const char* kSideDisputed =
    "side not sure: the print shows a front, the cut corner a back";

// Cut-corner scores (lengths in pixels, see Ponskaart::CornerScore) of the
// card's four corners: where the model as fitted puts its cut, and the
// three other corners.
struct CornerScores {
  double fitted = 0.0;
  double halfTurn = 0.0;
  double mirrored = 0.0;
  double mirroredHalfTurn = 0.0;
  // The fitted corner's score over the best of the others (infinite when
  // they all score 0).
  double Clearness() const;
};

// pose: the card model's pose on this card (FitModel's choice).
CornerScores ScoreCorners(const Ponskaart& model, const ModelPose& pose, const Contour& card);

// Whether one of the four corners, whichever, is clearly the cut one. A card
// without (a card with rounded or square corners, or a white card-sized
// rectangle) is not refused by the fit gate and side check, which weigh a
// cut: its orientation comes from the code, and is not sure when the code
// does not decide.
bool HasClearCut(const CornerScores& corners);

// Columns (of all 80) whose pattern is a code table entry, with the hole
// cells (1-based grid column, row; (0, 0) no cell) as they are, or turned by
// half a turn. table: entry 0 unused, entries 1..62 the character and its 12
// row marks.
int32_t DecodableColumns(const punten& holeCells, const std::array<std::string, 63>& table,
                         bool halfTurned);

// Which way up the print of a front puts the fitted grid.
enum class PrintSays { Nothing, AsFitted, HalfTurned };

// printedShare[j]: of the unpunched cells of grid row j (11 = the row fitted
// as row 12, 0 = row 9), the share that shows print. The pair of end rows
// bare of print is the 12-11 pair when the rows between are printed (all
// but two of them: the digits of a standard form) and that pair clearly
// barer than the other end's.
PrintSays WeighPrintRows(const std::array<double, kGridRows>& printedShare);

struct OrientationVerdict {
  bool halfTurn = false;  // read the grid turned by half a turn
  bool sure = true;
  bool disputed = false;  // the votes disagree
};

// The rule: each of the code (one reading decodes clearly more columns than
// the other), the print and a clear cut corner may vote; the card is read as
// the votes say and is sure when at least one votes and none disagrees.
// With no vote it is read as the cut corner says and is not sure; when
// votes disagree the code's (else the print's) reading is given, not sure,
// with `disputed` set.
OrientationVerdict WeighOrientation(const CornerScores& corners, int32_t decodableAsFitted,
                                    int32_t decodableHalfTurned,
                                    PrintSays print = PrintSays::Nothing);
// The same with the two counts taken from the hole cells and the table.
OrientationVerdict WeighOrientation(const CornerScores& corners, const punten& holeCells,
                                    const std::array<std::string, 63>& table);

// Renumbers hole cells (1-based) and the grid for a half turn within the card.
void HalfTurnCells(punten& holeCells);
void HalfTurnGrid(RealPoint& origin, RealPoint& columnStep, RealPoint& rowStep);

}  // namespace tessaro
