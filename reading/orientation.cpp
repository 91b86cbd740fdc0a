#include "reading/orientation.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "shape/grid.h"

namespace tessaro {

namespace {

// A cut corner is clear when it scores this many times the best other
// corner. Rendered standard cards at 100-600 dpi, square or rounded, turned
// up to 3 degrees, score their cut corner at least 1.66 times the best other
// one (a turned card's staircase edges score at the square corners too; an
// unturned one's square corners score nearly 0); a card with no cut
// (square or rounded corners), or with a dark cut-like mark on another
// corner, scores 0.88 to 1.03 (bench/doubt_tables).
constexpr double kClearCornerRatio = 1.3;
// A corner this clear is taken for a real cut even against the code and the
// print: rendered cuts score at least 1.66, the real archival and scanner
// cards 1.8 to 3.7; a turned card without a cut reached 1.42.
constexpr double kDisputingCornerRatio = 1.6;

// The code decides when one reading decodes at least this many more columns
// than the other: one or two columns can change with a speck of dust over a
// hole, while a text card turned by half a turn loses every letter.
constexpr int32_t kDecisiveColumns = 3;

// The print decides when the printed end pair of rows shows print in at
// least this share of its unpunched cells more than the bare pair, and in
// at least kPrintedRowShare itself.
constexpr double kDecisivePrintMargin = 0.25;
constexpr double kPrintedRowShare = 0.3;

}  // namespace

const char* OrientationName(CardOrientation orientation) {
  switch (orientation) {
    case CardOrientation::AsIs:
      return "as-is";
    case CardOrientation::HalfTurn:
      return "half-turn";
    case CardOrientation::Mirrored:
      return "mirrored";
    case CardOrientation::MirroredHalfTurn:
      return "mirrored-half-turn";
  }
  return "as-is";
}

CardOrientation Mirrored(CardOrientation orientation) {
  switch (orientation) {
    case CardOrientation::AsIs:
      return CardOrientation::Mirrored;
    case CardOrientation::HalfTurn:
      return CardOrientation::MirroredHalfTurn;
    case CardOrientation::Mirrored:
      return CardOrientation::AsIs;
    case CardOrientation::MirroredHalfTurn:
      return CardOrientation::HalfTurn;
  }
  return orientation;
}

double CornerScores::Clearness() const {
  const double other = std::max({halfTurn, mirrored, mirroredHalfTurn});
  if (!(other > 0.0)) return fitted > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
  return fitted / other;
}

bool HasClearCut(const CornerScores& corners) {
  double s[4] = {corners.fitted, corners.halfTurn, corners.mirrored, corners.mirroredHalfTurn};
  std::sort(std::begin(s), std::end(s));
  if (!(s[3] > 0.0)) return false;
  return s[3] >= kClearCornerRatio * s[2];
}

CornerScores ScoreCorners(const Ponskaart& model, const ModelPose& pose, const Contour& card) {
  CornerScores s;
  s.fitted = model.CornerScore(card, pose);
  ModelPose turned{pose.axis, !pose.reversed, 0.0};
  NegatePoint(turned.axis);
  s.halfTurn = model.CornerScore(card, turned);

  // The mirror image about x = 0, traced in the same sense so that its area
  // keeps its sign (as the side check makes it).
  Contour mirror;
  mirror.Polygon.assign(card.Polygon.rbegin(), card.Polygon.rend());
  for (RealPoint& p : mirror.Polygon) p.x = -p.x;
  mirror.ComputeAreaMoments();
  const ModelPose best = model.FitModel(mirror, false, Trace{});
  ModelPose other{best.axis, !best.reversed, 0.0};
  NegatePoint(other.axis);
  s.mirrored = best.score;
  s.mirroredHalfTurn = model.CornerScore(mirror, other);
  return s;
}

int32_t DecodableColumns(const punten& holeCells, const std::array<std::string, 63>& table,
                         bool halfTurned) {
  std::array<std::string, kGridColumns> patterns;
  for (std::string& p : patterns) p.assign(kGridRows, ' ');
  for (size_t k = 1; k < holeCells.size(); ++k) {
    IntPoint c = holeCells[k];
    if (c.x < 1 || c.x > kGridColumns || c.y < 1 || c.y > kGridRows) continue;
    if (halfTurned) c = IntPoint{kGridColumns + 1 - c.x, kGridRows + 1 - c.y};
    patterns[static_cast<size_t>(kGridColumns - c.x)][static_cast<size_t>(kGridRows - c.y)] = 'O';
  }
  int32_t known = 0;
  for (const std::string& pattern : patterns) {
    for (size_t e = 1; e < table.size(); ++e) {
      if (table[e].size() >= 13 && table[e].compare(1, 12, pattern) == 0) {
        ++known;
        break;
      }
    }
  }
  return known;
}

PrintSays WeighPrintRows(const std::array<double, kGridRows>& printedShare) {
  // Grid row 11 is the row fitted as row 12, grid row 0 that fitted as row 9.
  const double top = (printedShare[kGridRows - 2] + printedShare[kGridRows - 1]) / 2;
  const double bottom = (printedShare[0] + printedShare[1]) / 2;
  if (bottom >= kPrintedRowShare && bottom - top >= kDecisivePrintMargin)
    return PrintSays::AsFitted;
  if (top >= kPrintedRowShare && top - bottom >= kDecisivePrintMargin)
    return PrintSays::HalfTurned;
  return PrintSays::Nothing;
}

OrientationVerdict WeighOrientation(const CornerScores& corners, int32_t decodableAsFitted,
                                    int32_t decodableHalfTurned, PrintSays print) {
  // Each vote: 0 none, 1 as fitted, 2 half turned.
  int code = 0;
  if (decodableHalfTurned - decodableAsFitted >= kDecisiveColumns) code = 2;
  if (decodableAsFitted - decodableHalfTurned >= kDecisiveColumns) code = 1;
  const int printed = print == PrintSays::AsFitted ? 1 : print == PrintSays::HalfTurned ? 2 : 0;
  // The model is fitted with its cut on the clearest corner, so a clear cut
  // votes for the reading as fitted; it outweighs the code or print only
  // when it is as clear as a real cut.
  const int corner = corners.Clearness() >= kClearCornerRatio ? 1 : 0;
  const bool cornerDisputes = corners.Clearness() >= kDisputingCornerRatio;

  OrientationVerdict v;
  const int first = code != 0 ? code : printed != 0 ? printed : corner;
  v.halfTurn = first == 2;
  for (int vote : {code, printed, cornerDisputes ? corner : 0})
    if (vote != 0 && vote != first) v.disputed = true;
  v.sure = first != 0 && !v.disputed;
  return v;
}

OrientationVerdict WeighOrientation(const CornerScores& corners, const punten& holeCells,
                                    const std::array<std::string, 63>& table) {
  return WeighOrientation(corners, DecodableColumns(holeCells, table, false),
                          DecodableColumns(holeCells, table, true));
}

void HalfTurnCells(punten& holeCells) {
  for (size_t k = 1; k < holeCells.size(); ++k) {
    IntPoint& c = holeCells[k];
    if (c.x < 1 || c.y < 1) continue;
    c = IntPoint{kGridColumns + 1 - c.x, kGridRows + 1 - c.y};
  }
}

void HalfTurnGrid(RealPoint& origin, RealPoint& columnStep, RealPoint& rowStep) {
  origin = RealPoint{origin.x + (kGridColumns - 1) * columnStep.x + (kGridRows - 1) * rowStep.x,
                     origin.y + (kGridColumns - 1) * columnStep.y + (kGridRows - 1) * rowStep.y};
  columnStep = RealPoint{-columnStep.x, -columnStep.y};
  rowStep = RealPoint{-rowStep.x, -rowStep.y};
}

}  // namespace tessaro
