// Geometry of a real IBM 80-column card, in inches, in the frame of the
// card's FRONT: x from the left edge to the right, y from the top edge down.
// The corner cut sits at the upper left of the front (upper right of the
// back). The cut is 0.25 in along the top edge and 0.43 in along the side
// edge, a 60-degree cut (0.25 * tan 60 = 0.433).
//
// PlacedCard puts one card on a page: centre and rotation in page pixels
// (x right, y down, pixel (x, y) covering the unit square from (x, y)), the
// back or front view, and the punches of its 80 columns.
#pragma once

#include <cstdint>
#include <vector>

#include "punch/punch.h"

namespace tessaro::punch {

inline constexpr double kCardWidthIn = 7.375;
inline constexpr double kCardHeightIn = 3.25;
inline constexpr double kCutAlongTopIn = 0.25;
inline constexpr double kCutAlongSideIn = 0.43;
inline constexpr double kColumn1In = 0.251;  // centre of column 1 from the left edge
inline constexpr double kColumnPitchIn = 0.087;
inline constexpr double kRow12In = 0.25;  // centre of row 12 from the top edge
inline constexpr double kRowPitchIn = 0.25;
inline constexpr double kHoleWidthIn = 0.055;
inline constexpr double kHoleHeightIn = 0.125;
inline constexpr double kMmPerInch = 25.4;
inline constexpr int kColumns = 80;
inline constexpr int kRows = 12;

// What a disc around a pixel centre holds of one card.
enum class Cover { Ground, Material, Mixed };

class PlacedCard {
 public:
  // The card text must already be checked (CheckCardText).
  PlacedCard(const CardSpec& card, double dpi, double holeScaleX, double holeScaleY);

  // Card material at the page point (pixels): inside the outline and outside
  // every punched hole.
  bool IsMaterial(double px, double py) const;

  // Whether the disc of radius halfDiagonal (pixels) around the page point is
  // wholly ground, wholly card material, or both.
  Cover Classify(double px, double py, double halfDiagonal) const;

  // Bounding box of the card on the page in whole pixels, inclusive, not
  // clipped to the page.
  int64_t MinX() const { return minX_; }
  int64_t MaxX() const { return maxX_; }
  int64_t MinY() const { return minY_; }
  int64_t MaxY() const { return maxY_; }

  // Page pixels to the front frame, inches, and back.
  void ToFront(double px, double py, double& x, double& y) const;
  void FromFront(double x, double y, double& px, double& py) const;

 private:
  // Distance of a front-frame point inside the outline (negative outside).
  static inline double OutlineDepth(double x, double y);
  // The standard outline's depth, or the shaped one's for a card with a shape.
  double Depth(double x, double y) const;

  double centreX_, centreY_;  // pixels
  double cos_, sin_;
  double inchPerPixel_;
  bool front_;
  CardShape shape_;
  HoleLattice lattice_;
  double holeHalfW_, holeHalfH_;  // inches
  double holeShift_;              // inches along the card (CardSpec::holeShiftColumns)
  // Signed depth of a front-frame point (holes' frame) in the nearest
  // punched hole within reach: positive inside; -reach when none is near.
  double HoleDepth(double x, double y, double reach) const;
  std::vector<std::vector<bool>> punched_;  // [column][row] of the lattice
  int64_t minX_, maxX_, minY_, maxY_;
};

}  // namespace tessaro::punch
