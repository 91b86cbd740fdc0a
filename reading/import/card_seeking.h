// Card-seeking binarization: instead of trusting one global threshold, the
// import tries the thresholds that matter and keeps the one whose white
// regions look most like cards.
//
// Candidates, in order of preference (a later one must do strictly better):
//  - "otsu": Otsu's threshold (or "--threshold" when one is given, alone);
//  - "otsu-low", "otsu-high": the two thresholds of three-level Otsu (the
//    histogram's two valleys: ink | card | ground, say);
//  - "ground": the ground's tone, the median of the picture's outermost ring
//    of pixels, plus a margin over its noise toward the cards' side (a cream
//    card on a white lid, a card whose printing cuts it under Otsu);
//  - "adaptive": the same against a plane fitted to the ring's tones, so that
//    a ground lit unevenly is followed across the picture.
// Polarity: the threshold candidates take the border's vote (light ring:
// inverted); in auto they are also judged in the other polarity, which wins
// only by doing strictly better (a card cropped tight or framed in white
// makes the border vote wrong); the ground candidates know their side from
// the ground. Better: more regions that fit the file's resolution, then more
// card-shaped regions, then more than kWholerCard times their pixels.
//
// A region is card-shaped when its 8-connected white pixels have the second
// moments of a solid 187 x 83 mm rectangle: the ratio of its axes within
// kCardAspectTolerance of 187/83 and its pixel count close to the area of the
// rectangle of equal moments (holes and a cut corner take little of it). The
// judging is done on the picture reduced to at most kJudgedSide pixels
// (judged_copy.h).
// Pixel coordinates: x right, y down, row 0 at the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "shape/card_geometry.h"
#include "reading/import/import.h"
#include "reading/import/judged_copy.h"
#include "reading/import/regions.h"

namespace tessaro::import {

// The card model's proportions, 187 / 83.
inline constexpr double kCardAspect = card::kCardAspect;
// How far a region's axis ratio may lie from kCardAspect, as a factor: wide
// enough for a card photographed at 25 degrees of tilt.
inline constexpr double kCardAspectTolerance = 1.3;
// Pixel count over the area of the rectangle with the region's moments: a
// card with every hole of a full line of text punched keeps more than 0.8 of
// it; a page with a card-shaped gap in it keeps much less.
inline constexpr double kMinimumSolidity = 0.8;
inline constexpr double kMaximumSolidity = 1.1;
// A card scanned at 25 dpi covers about 15000 pixels; smaller regions are
// no cards to judge.
inline constexpr double kMinimumCardPixels = 12000.0;
// The share of a card-shaped region's outline area that its holes must take
// for the region to override the file's resolution (one punched hole is
// about 0.03 % of a card).
inline constexpr double kMinimumHoleShare = 0.0002;
// The ring's tone noise times this is the ground margin, at least
// kMinimumGroundMargin tone levels.
inline constexpr double kGroundMarginSigmas = 4.0;
inline constexpr double kMinimumGroundMargin = 8.0;

// The white regions of a picture, as far as cards go.
struct RegionSurvey {
  int32_t fitting = 0;       // card-shaped regions with a card's area at the file's resolution
  int32_t cards = 0;         // card-shaped regions
  double cardPixels = 0.0;   // their pixels together
  double largestCard = 0.0;  // pixels of the largest card-shaped region
  int32_t largestCardX = -1, largestCardY = -1;  // one pixel of it (-1: none)
};

// A card-shaped region fits the file's resolution when its pixels (holes
// left out) come to this fraction of the card's area at that resolution: holes
// only take pixels away, a blurred edge adds at most a percent or two.
inline constexpr double kFitLow = 0.75, kFitHigh = 1.05;

// Card-shaped regions of at least minimumPixels; cardPixels: a card's area
// at the file's resolution in the picture's pixels (0: none stated).
RegionSurvey SurveyRegions(const BinaryPicture& picture, double minimumPixels,
                           double cardPixels = 0.0);
RegionSurvey SurveyRegions(const Bitmap& bitmap, double minimumPixels, double cardPixels = 0.0);
// The survey of a bitmap's white regions and that of its black ones (the
// white regions of its complement), in one pass over its runs.
std::pair<RegionSurvey, RegionSurvey> SurveyBothColours(const Bitmap& bitmap,
                                                        double minimumPixels,
                                                        double cardPixels = 0.0);
// The same for a picture's white runs (regions.h), in row order.
RegionSurvey SurveyRuns(const std::vector<Run>& runs, double minimumPixels, double cardPixels);

// The picture with only the white region that holds pixel (x, y) left white.
BinaryPicture OnlyRegionAt(const BinaryPicture& picture, int32_t x, int32_t y);

// Three-level Otsu: the tones t1 < t2 splitting [0, t1], [t1 + 1, t2],
// [t2 + 1, 255] with the largest between-class variance.
std::pair<int32_t, int32_t> OtsuThreeLevels(const std::array<int64_t, 256>& histogram);

// The ground as the border ring shows it: tone = a + b u + c v with u, v the
// position across the picture (0..1), fitted to the ring's pixels; sigma its
// noise (robust); above: the cards are lighter than the ground.
struct GroundTone {
  double a = 0.0, b = 0.0, c = 0.0;
  double sigma = 0.0;
  double margin = 0.0;  // tone levels between ground and threshold
  bool above = true;
  double At(double u, double v) const { return a + b * u + c * v; }
};
GroundTone MeasureGround(const GreyPicture& picture);

// The pixels lighter than the ground by more than its margin (above) and
// darker by more than it (below), as tone > g.At(u, v) + g.margin and
// tone < g.At(u, v) - g.margin, u and v as in MeasureGround.
struct GroundSides {
  int64_t above = 0, below = 0;
};
GroundSides CountGroundSides(const GreyPicture& picture, const GroundTone& g);

struct ThresholdCandidate {
  std::string name;       // otsu, --threshold, otsu-low, otsu-high, ground, adaptive
  int32_t threshold = 0;  // tones above are light; adaptive: at the picture's centre
  bool inverted = false;
  bool adaptive = false;  // follows the ground plane
  GroundTone ground;      // adaptive only
  RegionSurvey survey;    // on the judged picture
};

// White where the candidate says a card is.
BinaryPicture BinarizeCandidate(const GreyPicture& picture, const ThresholdCandidate& candidate);
// The same straight into the bitmap the reader takes (white 0, black 1).
Bitmap BitmapOfCandidate(const GreyPicture& picture, const ThresholdCandidate& candidate);

struct SeekResult {
  std::vector<ThresholdCandidate> candidates;  // as judged, in order
  int32_t factor = 1;  // the judged picture's pixel is factor x factor of the picture's
  size_t chosen = 0;
  std::string reason;          // why the chosen one won, for the report
  std::string polaritySource;  // border, cards, --polarity
  double borderWhite = 0.0;    // fraction of the ring light under Otsu / the given threshold
};

// picture.fileDpi, when stated, counts the regions that fit it first.
SeekResult SeekCards(const GreyPicture& picture, std::optional<int32_t> threshold,
                     Polarity polarity);
// The same with the picture's judged copy made already (judged_copy.h).
SeekResult SeekCards(const GreyPicture& picture, const JudgedCopy& judged,
                     std::optional<int32_t> threshold, Polarity polarity);

}  // namespace tessaro::import
