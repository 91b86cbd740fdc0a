#include "punch/card_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tessaro::punch {
namespace {

// Inward unit normal of the cut edge from (kCutAlongTopIn, 0) to
// (0, kCutAlongSideIn), with the card on the side where x/a + y/b >= 1.
const double kCutNorm = std::hypot(kCutAlongTopIn, kCutAlongSideIn);

// Indices i in 0..last whose centre (first + i / perInch) lies within reach
// of v.
inline bool IndexRange(double v, double reach, double first, double perInch, int last, int& lo,
                       int& hi) {
  const double a = std::max(0.0, std::ceil((v - reach - first) * perInch));
  const double b = std::min(static_cast<double>(last), std::floor((v + reach - first) * perInch));
  if (!(a <= b)) return false;
  lo = static_cast<int>(a);
  hi = static_cast<int>(b);
  return true;
}

// Whole pixel at or below v; a card placed far off the page stays far off
// without overflowing the integer.
int64_t FloorPixel(double v) {
  return static_cast<int64_t>(std::floor(std::clamp(v, -1e12, 1e12)));
}

}  // namespace

PlacedCard::PlacedCard(const CardSpec& card, double dpi, double holeScaleX, double holeScaleY)
    : centreX_(card.centreXmm / kMmPerInch * dpi),
      centreY_(card.centreYmm / kMmPerInch * dpi),
      cos_(std::cos(card.rotationDeg * std::numbers::pi / 180.0)),
      sin_(std::sin(card.rotationDeg * std::numbers::pi / 180.0)),
      inchPerPixel_(1.0 / dpi),
      front_(card.front),
      shape_(card.shape),
      lattice_(card.lattice),
      holeHalfW_(card.lattice.holeWidthIn * holeScaleX / 2.0),
      holeHalfH_(card.lattice.holeHeightIn * holeScaleY / 2.0),
      holeShift_(card.holeShiftColumns * card.lattice.columnPitchIn) {
  if (lattice_.columns < 1 || lattice_.rows < 1 || !(lattice_.columnPitchIn > 0.0) ||
      !(lattice_.rowPitchIn > 0.0) || lattice_.tierGapIn < 0.0)
    throw std::logic_error("a hole lattice needs columns, rows and positive pitches");
  const size_t columns = static_cast<size_t>(lattice_.columns);
  const size_t rows = static_cast<size_t>(lattice_.rows);
  punched_.assign(columns, std::vector<bool>(rows, false));
  for (size_t k = 0; k < card.columns.size() && k < columns; ++k)
    for (size_t r = 0; r < rows && r < card.columns[k].size(); ++r)
      punched_[k][r] = card.columns[k][r];
  for (size_t k = 0; card.columns.empty() && k < card.text.size() && k < columns; ++k) {
    const std::optional<ColumnCode> code = CardCode(card.text[k]);
    if (!code) throw std::logic_error("card text not checked before placing the card");
    for (size_t r = 0; r < rows && r < code->size(); ++r) punched_[k][r] = (*code)[r];
  }
  const double ex = (kCardWidthIn / 2 * std::abs(cos_) + kCardHeightIn / 2 * std::abs(sin_)) * dpi;
  const double ey = (kCardWidthIn / 2 * std::abs(sin_) + kCardHeightIn / 2 * std::abs(cos_)) * dpi;
  minX_ = FloorPixel(centreX_ - ex) - 1;
  maxX_ = FloorPixel(centreX_ + ex) + 1;
  minY_ = FloorPixel(centreY_ - ey) - 1;
  maxY_ = FloorPixel(centreY_ + ey) + 1;
}

void PlacedCard::ToFront(double px, double py, double& x, double& y) const {
  // Turn the page point back about the card centre (the card is turned
  // clockwise on the screen, y pointing down), then into inches.
  const double dx = px - centreX_;
  const double dy = py - centreY_;
  const double u = (cos_ * dx + sin_ * dy) * inchPerPixel_ + kCardWidthIn / 2;
  const double v = (-sin_ * dx + cos_ * dy) * inchPerPixel_ + kCardHeightIn / 2;
  // Seen from the back, the front's left edge is at the right.
  x = front_ ? u : kCardWidthIn - u;
  y = v;
}

void PlacedCard::FromFront(double x, double y, double& px, double& py) const {
  const double u = (front_ ? x : kCardWidthIn - x) - kCardWidthIn / 2;
  const double v = y - kCardHeightIn / 2;
  const double dx = u / inchPerPixel_, dy = v / inchPerPixel_;
  px = centreX_ + cos_ * dx - sin_ * dy;
  py = centreY_ + sin_ * dx + cos_ * dy;
}

double PlacedCard::OutlineDepth(double x, double y) {
  // The card is convex: the smallest distance to the five edge lines is the
  // depth inside, and a negative value means outside at least one of them.
  const double cut =
      (kCutAlongSideIn * x + kCutAlongTopIn * y - kCutAlongTopIn * kCutAlongSideIn) / kCutNorm;
  return std::min(std::min(std::min(x, kCardWidthIn - x), std::min(y, kCardHeightIn - y)), cut);
}

double PlacedCard::Depth(double x, double y) const {
  return shape_.IsStandard() ? OutlineDepth(x, y) : ShapedOutlineDepth(shape_, x, y);
}

double PlacedCard::HoleDepth(double x, double y, double reach) const {
  int k0, k1, r0, r1;
  const HoleLattice& l = lattice_;
  if (!IndexRange(x, holeHalfW_ + reach, l.column1In, 1.0 / l.columnPitchIn, l.columns - 1, k0,
                  k1) ||
      !IndexRange(y, holeHalfH_ + reach + l.tierGapIn, l.row1In, 1.0 / l.rowPitchIn, l.rows - 1,
                  r0, r1))
    return -reach;
  double best = -reach;
  for (int k = k0; k <= k1; ++k) {
    for (int r = r0; r <= r1; ++r) {
      if (!punched_[static_cast<size_t>(k)][static_cast<size_t>(r)]) continue;
      const double dx = x - l.ColumnCentre(k), dy = y - l.RowCentre(r);
      const double d = l.round ? holeHalfW_ - std::hypot(dx, dy)
                               : std::min(holeHalfW_ - std::abs(dx), holeHalfH_ - std::abs(dy));
      best = std::max(best, d);
    }
  }
  return best;
}

bool PlacedCard::IsMaterial(double px, double py) const {
  double x, y;
  ToFront(px, py, x, y);
  if (!(Depth(x, y) > 0.0)) return false;
  return !(HoleDepth(x - holeShift_, y, 0.0) > 0.0);  // the holes' own frame
}

Cover PlacedCard::Classify(double px, double py, double halfDiagonal) const {
  double x, y;
  ToFront(px, py, x, y);
  const double h = halfDiagonal * inchPerPixel_;
  const double depth = Depth(x, y);
  if (depth <= -h) return Cover::Ground;
  bool mixed = depth < h;
  const double d = HoleDepth(x - holeShift_, y, h);  // the holes' own frame
  if (d >= h) return Cover::Ground;  // the whole disc lies in a hole
  if (d > -h) mixed = true;
  return mixed ? Cover::Mixed : Cover::Material;
}

}  // namespace tessaro::punch
