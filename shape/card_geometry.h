// The 80-column card's geometry, in one place: the outline the card model is
// built from, the punching as the standard gives it, and the model's own
// hole and grid. Everything that measures a card in pixels (the card model
// and its fit, the grid, the import's card seeking, perspective and
// resolution check, the cell decisions, the doubt) takes its sizes from here.
//
// The model frame: millimetres, x along the long edge from the left end,
// y down the screen, the card between y = -83 (its top edge) and y = 0, its
// cut corner at the upper right (kCardWidthMm, -kCardHeightMm).
// The card punch (punch/) keeps a geometry of its own on purpose: it is the
// tests' independent oracle.
#pragma once

#include "base/types.h"

namespace tessaro::card {

inline constexpr double kMmPerInch = 25.4;

// The outline: 187 x 83 mm (7 3/8 x 3 1/4 in, to the millimetre), the upper
// right corner cut by an edge that takes 6 mm of the long edge and 11 mm of
// the short one.
inline constexpr double kCardWidthMm = 187.0;
inline constexpr double kCardHeightMm = 83.0;
inline constexpr double kCutAlongLongEdgeMm = 6.0;
inline constexpr double kCutAlongShortEdgeMm = 11.0;
// The cut edge's ends in the model frame.
inline constexpr RealPoint kCutStart{kCardWidthMm - kCutAlongLongEdgeMm, -kCardHeightMm};
inline constexpr RealPoint kCutEnd{kCardWidthMm, -(kCardHeightMm - kCutAlongShortEdgeMm)};
// The card's area less the cut corner: 15488 mm^2.
inline constexpr double kCardAreaMm2 =
    kCardWidthMm * kCardHeightMm - kCutAlongLongEdgeMm * kCutAlongShortEdgeMm / 2.0;
// Long edge over short edge.
inline constexpr double kCardAspect = kCardWidthMm / kCardHeightMm;

// The punching: 80 columns 0.087 in apart, 12 rows 0.25 in apart, each hole
// 0.055 in across the column and 0.125 in along it.
inline constexpr int kColumns = 80;
inline constexpr int kRows = 12;
inline constexpr double kColumnPitchIn = 0.087;
inline constexpr double kRowPitchIn = 0.25;
inline constexpr double kHoleWidthIn = 0.055;
inline constexpr double kHoleHeightIn = 0.125;

// The model's hole, a little larger than a punched one (about 11 % in area):
// the outline a traced hole is matched against.
inline constexpr double kModelHoleWidthMm = 1.425;
inline constexpr double kModelHoleHeightMm = 3.5;
// The model's grid: the centre of column 1's top cell and the steps to the
// next column and the next row, in the model frame. Fitted to the real cards
// (a column step of 2.225 mm against the nominal 2.2098).
inline constexpr RealPoint kGridOriginMm{5.7125, -6.75};
inline constexpr double kColumnStepMm = 2.225;
inline constexpr double kRowStepMm = 6.315;

}  // namespace tessaro::card
