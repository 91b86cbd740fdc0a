/*
 * Converts positions between the picture read and the file's pixels. The constructor records up to
 * two steps, straightening and mirroring; ToFile undoes the mirror first and the straightening
 * second, while ToRead applies them in the opposite order. The overload for marks sends its points
 * through the single-point ToFile.
 */
#include "window/picture_frame.h"

#include <cmath>

#include "base/rounding.h"

namespace tessaro {

PictureFrame::PictureFrame(const ScanPage& page) {
  // Without an import both steps stay unset and Identity() holds.
  if (!page.import) return;
  mirrored_ = page.import->mirrored;
  readWidth_ = page.width;
  if (page.import->converted && page.import->report.straightened)
    straight_ = import::StraightMapOf(page.import->report.straightCorners);
}

RealPoint PictureFrame::ToFile(RealPoint read) const {
  // The mirror image was made from the (straightened) picture last.
  if (mirrored_) read.x = readWidth_ - 1 - read.x;
  if (!straight_) return read;
  // The map takes positions whose pixel (x, y) spans [x, x + 1).
  const RealPoint file = straight_->ToPicture({read.x + 0.5, read.y + 0.5});
  return {file.x - 0.5, file.y - 0.5};
}

std::optional<RealPoint> PictureFrame::ToRead(RealPoint file) const {
  RealPoint read = file;
  if (straight_) {
    const std::optional<RealPoint> straight = straight_->ToStraight({file.x + 0.5, file.y + 0.5});
    if (!straight) return std::nullopt;
    read = {straight->x - 0.5, straight->y - 0.5};
  }
  // The mirror is its own inverse: at width 100, x = 10 becomes 89, and 89 becomes 10 again.
  if (mirrored_) read.x = readWidth_ - 1 - read.x;
  return read;
}

namespace {

int32_t Rounded(double v) {
  // Written as a negation so that NaN lands here too; casting NaN or an out-of-range double to
  // int32_t is undefined.
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int32_t>(RoundHalfEven(v));
}

}  // namespace

CardMarks PictureFrame::ToFile(const CardMarks& marks) const {
  if (Identity()) return marks;
  CardMarks out = marks;
  for (GridMark& dot : out.dots) {
    const RealPoint p = ToFile(RealPoint{static_cast<double>(dot.at.x), static_cast<double>(dot.at.y)});
    dot.at = {Rounded(p.x), Rounded(p.y)};
  }
  for (DoubtFrame& frame : out.frames)
    for (RealPoint& corner : frame) corner = ToFile(corner);
  for (Jordan& outline : out.outlines)
    for (RealPoint& p : outline) p = ToFile(p);
  for (ColumnLabel& label : out.labels) {
    // Both ends are mapped before label.at is overwritten, because they are derived from its old
    // position.
    const RealPoint top = ToFile({label.at.x, label.at.y - label.height / 2});
    const RealPoint bottom = ToFile({label.at.x, label.at.y + label.height / 2});
    label.at = ToFile(label.at);
    label.height = std::hypot(bottom.x - top.x, bottom.y - top.y);
  }
  return out;
}

}  // namespace tessaro
