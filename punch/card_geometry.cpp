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

double ColumnCentre(int k) { return kColumn1In + k * kColumnPitchIn; }  // k = 0..79
double RowCentre(int r) { return kRow12In + r * kRowPitchIn; }          // r = 0..11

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
      holeHalfW_(kHoleWidthIn * holeScaleX / 2.0),
      holeHalfH_(kHoleHeightIn * holeScaleY / 2.0),
      holeShift_(card.holeShiftColumns * kColumnPitchIn) {
  for (size_t k = 0; k < card.columns.size() && k < kColumns; ++k)
    for (int r = 0; r < kRows && r < static_cast<int>(card.columns[k].size()); ++r)
      punched_[k][r] = card.columns[k][static_cast<size_t>(r)];
  for (size_t k = 0; card.columns.empty() && k < card.text.size() && k < kColumns; ++k) {
    const std::optional<ColumnCode> code = CardCode(card.text[k]);
    if (!code) throw std::logic_error("card text not checked before placing the card");
    for (int r = 0; r < kRows; ++r) punched_[k][r] = (*code)[r];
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

bool PlacedCard::IsMaterial(double px, double py) const {
  double x, y;
  ToFront(px, py, x, y);
  if (!(Depth(x, y) > 0.0)) return false;
  x -= holeShift_;  // the holes' own frame
  int k0, k1, r0, r1;
  if (!IndexRange(x, holeHalfW_, kColumn1In, 1.0 / kColumnPitchIn, kColumns - 1, k0, k1))
    return true;
  if (!IndexRange(y, holeHalfH_, kRow12In, 1.0 / kRowPitchIn, kRows - 1, r0, r1)) return true;
  for (int k = k0; k <= k1; ++k) {
    for (int r = r0; r <= r1; ++r) {
      if (!punched_[k][r]) continue;
      const double d = std::min(holeHalfW_ - std::abs(x - ColumnCentre(k)),
                                holeHalfH_ - std::abs(y - RowCentre(r)));
      if (d > 0.0) return false;
    }
  }
  return true;
}

Cover PlacedCard::Classify(double px, double py, double halfDiagonal) const {
  double x, y;
  ToFront(px, py, x, y);
  const double h = halfDiagonal * inchPerPixel_;
  const double depth = Depth(x, y);
  if (depth <= -h) return Cover::Ground;
  bool mixed = depth < h;
  x -= holeShift_;  // the holes' own frame
  int k0, k1, r0, r1;
  if (IndexRange(x, holeHalfW_ + h, kColumn1In, 1.0 / kColumnPitchIn, kColumns - 1, k0, k1) &&
      IndexRange(y, holeHalfH_ + h, kRow12In, 1.0 / kRowPitchIn, kRows - 1, r0, r1)) {
    for (int k = k0; k <= k1; ++k) {
      for (int r = r0; r <= r1; ++r) {
        if (!punched_[k][r]) continue;
        const double d = std::min(holeHalfW_ - std::abs(x - ColumnCentre(k)),
                                  holeHalfH_ - std::abs(y - RowCentre(r)));
        if (d >= h) return Cover::Ground;  // the whole disc lies in this hole
        if (d > -h) mixed = true;
      }
    }
  }
  return mixed ? Cover::Mixed : Cover::Material;
}

}  // namespace tessaro::punch
