// Every cell of a fitted punch grid judged by sub-pixel coverage on the grey
// picture, for scans whose pixels are too large for counting whole pixels of
// the two-colour scan to judge a cell (a hole rectangle of fewer than
// kCoverageMostPixels pixel centres, below about 81 dpi; a hole at 40 dpi
// is about 2 x 5 pixels).
//
// Each pixel counts with the share of its area that lies inside the hole
// rectangle (4 x 4 samples a pixel) and with its darkness: how far its tone
// lies from the card's towards the ground's (seen through a hole), 0 for the
// card's tone, 1 for the ground's, clamped (the medians of the picture's
// tones on either side of the scan's threshold). A cell's fill is the mean
// darkness over its rectangle; its core fill that over the rectangle's
// middle (kCoreShare of it). A blur spreads a hole's darkness beyond its
// rectangle, so an open hole fills less than it does in a sharp two-colour
// scan, and how much less depends on the scanner: the fills are measured
// against the card's own holes. The blank level is a low quantile of the
// fills of all cells (most are not punched), the open level the median fill of the cells
// clearly darker than that (the holes); each fill is stored as its place
// between the two (0 blank, 1 a typical hole), and the rule below is on
// that scale. A cell between its thresholds is left in doubt, never decided
// in silence.
//
// Cells, rectangles and coordinates as in reading/cell_decisions.h.
#pragma once

#include "image/grey_plane.h"
#include "reading/cell_decisions.h"

namespace tessaro {

// Below this area in pixels (a hole rectangle at about 34 dpi) the
// rectangle holds too few pixels for even their shares to tell a hole.
inline constexpr double kFewestCoveragePixels = 8.0;
// From this area on (a hole rectangle at about 81 dpi) the two-colour scan's
// whole pixels judge (DecideCells, from kFewestRectanglePixels on where there
// is no grey picture). Between about 66 and 81 dpi a threshold's pixel or
// two still moves a fill by a tenth: at 75 dpi the two-colour rule left 5 of
// 36 cards read right in doubt, coverage 3.
inline constexpr double kCoverageMostPixels = 45.0;

// The card's and the ground's tones must lie at least this far apart for a
// darkness to mean anything.
inline constexpr int32_t kLeastCoverageContrast = 8;

// A cell is a hole candidate when its fill lies at least this far above the
// blank level; the open level counts only when it lies at least this far
// above it too (else the fills are taken as they are: a card without holes).
// A hole 2.2 pixels wide blurred by a pixel keeps about 0.55 of its
// darkness inside its rectangle; a cell beside it gets a few hundredths.
inline constexpr double kCoverageHoleCandidate = 0.25;

// The rule on the scaled fill of a cell and of its middle: punched from
// kCoveragePunchedFill with a core at least kCoverageOpenCore; beyond doubt
// when punched with at least kCoverageSurelyOpenFill and
// kCoverageSurelyOpenCore, or unpunched with less than
// kCoverageSurelyShutFill: a hole half covered by a speck, or a grid half a
// hole off, stays in between.
inline constexpr double kCoveragePunchedFill = 0.5;
inline constexpr double kCoverageOpenCore = 0.5;
inline constexpr double kCoverageSurelyOpenFill = 0.7;
inline constexpr double kCoverageSurelyOpenCore = 0.7;
inline constexpr double kCoverageSurelyShutFill = 0.3;

// Decided as for DecideCells (measured, fill and coreFill on the scale
// above, punched; capFill and printFill 0, byCoverage set),
// or not measured when the rectangle is too small or too large for this rule
// (at least kCoverageMostPixels: DecideCells judges it), the steps are
// degenerate, or card and ground cannot be told apart.
CellDecisions DecideCellsByCoverage(const GreyPlane& grey, RealPoint origin, RealPoint columnStep,
                                    RealPoint rowStep);

}  // namespace tessaro
