#include "reading/orientation.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "base/console.h"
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

// The code decides when one reading decodes at least this many more columns
// than the other: one or two columns can change with a speck of dust over a
// hole, while a text card turned by half a turn loses every letter.
constexpr int32_t kDecisiveColumns = 3;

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
  NullConsole quiet;
  const ModelPose best = model.FitModel(mirror, false, quiet);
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

OrientationVerdict WeighOrientation(const CornerScores& corners, int32_t decodableAsFitted,
                                    int32_t decodableHalfTurned) {
  OrientationVerdict v;
  if (decodableHalfTurned - decodableAsFitted >= kDecisiveColumns) {
    v.halfTurn = true;
    return v;
  }
  if (decodableAsFitted - decodableHalfTurned >= kDecisiveColumns) return v;
  v.sure = corners.Clearness() >= kClearCornerRatio;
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
