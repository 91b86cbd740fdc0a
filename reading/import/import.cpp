// The whole import, step after step, and its report.
#include "reading/import/import.h"

#include <algorithm>
#include <cmath>

#include "base/errors.h"
#include "reading/import/card_seeking.h"
#include "reading/import/judged_copy.h"
#include "reading/import/local_holes.h"
#include "reading/import/perspective.h"
#include "reading/import/regions.h"

namespace tessaro::import {

const char* SourceName(ResolutionSource source) {
  switch (source) {
    case ResolutionSource::File:
      return "file";
    case ResolutionSource::Estimated:
      return "estimated";
    case ResolutionSource::Option:
      return "--dpi";
    case ResolutionSource::None:
      return "none";
  }
  return "none";
}

const char* PolarityName(Polarity polarity) {
  switch (polarity) {
    case Polarity::Auto:
      return "auto";
    case Polarity::AsIs:
      return "as-is";
    case Polarity::Invert:
      return "invert";
  }
  return "auto";
}

namespace {

void CheckImportOptions(const ImportOptions& options) {
  if (options.threshold && (*options.threshold < 0 || *options.threshold > 255)) {
    throw TessaroError("the threshold must be 0 to 255");
  }
  if (options.dpi && !(*options.dpi >= kMinDpi && *options.dpi <= kMaxDpi)) {
    throw TessaroError("the resolution must be at least 0.0254 and at most 100000 dpi");
  }
}

// ImportGrey, with the picture's judged copy when the decode made it.
ImportedPicture ImportJudged(GreyPicture grey, std::optional<JudgedCopy> judged,
                             const ImportOptions& options, int32_t pages);

}  // namespace

ImportedPicture ImportPicture(const std::vector<uint8_t>& fileBytes, const ImportOptions& options,
                              const PictureLimits& limits) {
  CheckImportOptions(options);
  std::optional<JudgedCopy> judged;
  GreyPicture grey = DecodeGrey(fileBytes, options.page, limits, judged);
  return ImportJudged(std::move(grey), std::move(judged), options, PageCount(fileBytes));
}

ImportedPicture ImportGrey(GreyPicture grey, const ImportOptions& options, int32_t pages) {
  return ImportJudged(std::move(grey), std::nullopt, options, pages);
}

namespace {

ImportedPicture ImportJudged(GreyPicture grey, std::optional<JudgedCopy> judged,
                             const ImportOptions& options, int32_t pages) {
  CheckImportOptions(options);
  ImportedPicture result;
  ImportReport& report = result.report;
  report.format = grey.format;
  report.depth = grey.depth;
  report.width = grey.width;
  report.height = grey.height;
  report.fileDpi = grey.fileDpi;
  report.page = options.page + 1;
  report.pages = pages;
  report.thresholdGiven = options.threshold.has_value();

  Bitmap picture;  // white 0, black 1, as the reader takes it
  RegionSurvey survey;
  CardRegion region;  // the largest card-shaped region alone
  // The card-seeking threshold, the picture in two colours and its
  // card-shaped regions.
  auto seekCards = [&]() {
    // The copy made while decoding serves the decoded picture only.
    const SeekResult seek = judged ? SeekCards(grey, *judged, options.threshold, options.polarity)
                                   : SeekCards(grey, options.threshold, options.polarity);
    judged.reset();
    const ThresholdCandidate& won = seek.candidates[seek.chosen];
    report.threshold = won.threshold;
    report.inverted = won.inverted;
    report.candidate = won.name;
    report.candidateReason = seek.reason;
    report.polaritySource =
        (won.name == "ground" || won.name == "adaptive") && options.polarity == Polarity::Auto
            ? "ground"
            : seek.polaritySource;
    report.candidates.clear();
    for (const ThresholdCandidate& c : seek.candidates)
      report.candidates.push_back({c.name, c.threshold, c.inverted, c.survey.cards});
    picture = BitmapOfCandidate(grey, won);
    // The judged survey's largest card, found again in the full picture
    // (in the block of pixels its first judged pixel stands for); the full
    // picture is surveyed only when that fails.
    survey = won.survey;
    if (survey.cards > 0) {
      const int32_t f = seek.factor;
      bool found = false;
      for (int32_t y = survey.largestCardY * f;
           !found && y < std::min(picture.Height(), (survey.largestCardY + 1) * f); ++y) {
        for (int32_t x = survey.largestCardX * f;
             x < std::min(picture.Width(), (survey.largestCardX + 1) * f); ++x) {
          if (!picture.Pixel(x, y)) {
            survey.largestCardX = x;
            survey.largestCardY = y;
            found = true;
            break;
          }
        }
      }
      if (!found) {
        const double fileResolution = grey.fileDpi > 0 ? grey.fileDpi / kMmPerInch : 0.0;
        survey = SurveyRegions(picture, kMinimumCardPixels,
                               kCardAreaMm2 * fileResolution * fileResolution);
      }
    }
    region = CardRegion{};
    report.localHoles = false;
    report.localHolePixels = report.localClearedPixels = 0;
    if (survey.cards > 0) {
      region = RegionAt(picture, survey.largestCardX, survey.largestCardY);
      // The holes of a card close to the ground's tone, by local contrast,
      // sized by the card's area (its pixels when the threshold's specks
      // left no outline to measure); the card is measured again after.
      const double area = region.outlineArea > 0.0 ? region.outlineArea : region.pixels;
      const LocalHoles holes =
          SeekLocalHoles(grey, picture, std::sqrt(area / kCardAreaMm2), region, kMinimumCardPixels);
      report.localHoles = holes.sought;
      report.localHolePixels = holes.added;
      report.localClearedPixels = holes.cleared;
      if (holes.added + holes.cleared > 0 &&
          !picture.Pixel(survey.largestCardX, survey.largestCardY))
        region = RegionAt(picture, survey.largestCardX, survey.largestCardY);
      survey.largestCard = region.pixels;
    }
    report.cardShaped = survey.cards > 0;
  };
  seekCards();

  // One card whose outline is no parallelogram (a photo at a slant) is
  // resampled straight and sought again.
  if (survey.cards == 1 && !options.dpi) {
    const auto corners = CardCorners(PictureOfBitmap(region.window), region.originX, region.originY);
    if (corners && WorthStraightening(*corners, grey.width, grey.height)) {
      Straightened straight = Straighten(grey, *corners);
      if (straight.picture.width > 0) {
        report.skew = Skew(*corners);
        report.straightened = true;
        grey = std::move(straight.picture);
        report.straightWidth = grey.width;
        report.straightHeight = grey.height;
        report.straightCorners = *corners;
        seekCards();
      }
    }
  }
  // The grey picture goes with the bitmap, for what its two colours lose
  // (light print, holes a few pixels across). A straightened picture states
  // no resolution of its own.
  const int32_t fileDpi = grey.fileDpi;
  result.grey.width = grey.width;
  result.grey.height = grey.height;
  result.grey.tone = std::move(grey.tone);
  result.grey.threshold = report.threshold;
  result.grey.inverted = report.inverted;
  grey = GreyPicture{};

  // The resolution is measured on the largest card-shaped region; without
  // one, on the largest region, and then the file's word stands. An estimate
  // overrides the file's resolution only from a card-shaped region with
  // holes in it (a solid bar of a chart is card-shaped too). The area is
  // measured even with --dpi given, for the report.
  report.regionArea = report.cardShaped ? region.outlineArea : LargestOutlineArea(picture);
  region = CardRegion{};
  const bool holed = report.cardShaped &&
                     report.regionArea - survey.largestCard > kMinimumHoleShare * report.regionArea;
  ResolutionChoice choice = ChooseResolution(report.regionArea, fileDpi, options.dpi);
  if (!holed && !options.dpi && fileDpi > 0 && choice.source == ResolutionSource::Estimated) {
    choice = {fileDpi / kMmPerInch, ResolutionSource::File};
  }
  report.resolution = choice.resolution;
  report.source = choice.source;
  // Refused here, as the import's own failure, when no scan file could hold it.
  CheckFitsScan(picture, report.resolution);
  result.pixels = std::move(picture);
  return result;
}

}  // namespace
}  // namespace tessaro::import
