// The whole import, step after step, and its report.
#include "reading/import/import.h"

#include "base/errors.h"
#include "base/format.h"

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

ImportedPicture ImportPicture(const std::vector<uint8_t>& fileBytes, const ImportOptions& options) {
  if (options.threshold && (*options.threshold < 0 || *options.threshold > 255)) {
    throw TessaroError("the threshold must be 0 to 255");
  }
  if (options.dpi && !(*options.dpi > 0.0 && *options.dpi <= kMaxDpi)) {
    throw TessaroError("the resolution must be more than 0 and at most 100000 dpi");
  }
  const GreyPicture grey = DecodeGrey(fileBytes);

  ImportedPicture result;
  ImportReport& report = result.report;
  report.format = grey.format;
  report.depth = grey.depth;
  report.width = grey.width;
  report.height = grey.height;
  report.fileDpi = grey.fileDpi;
  report.thresholdGiven = options.threshold.has_value();
  report.threshold = options.threshold ? *options.threshold : OtsuThreshold(GreyHistogram(grey));

  BinaryPicture picture = Binarize(grey, report.threshold, false);
  if (BorderMostlyWhite(picture)) {
    report.inverted = true;
    for (uint8_t& v : picture.white) v = static_cast<uint8_t>(1 - v);
  }
  // The area is measured even with --dpi given, for the report.
  report.regionArea = LargestOutlineArea(picture);
  const ResolutionChoice choice = ChooseResolution(report.regionArea, grey.fileDpi, options.dpi);
  report.resolution = choice.resolution;
  report.source = choice.source;
  result.scan = EncodeScan(picture, report.resolution);
  return result;
}

void DescribeImport(const ImportReport& report, ConsoleSink& console) {
  console.WriteLine("Import: " + report.format + ", " + std::to_string(report.width) + " x " +
                    std::to_string(report.height) + " pixels, " + std::to_string(report.depth) +
                    (report.depth == 1 ? " bit" : " bits") + " per pixel");
  console.WriteLine("Threshold = " + std::to_string(report.threshold) +
                    (report.thresholdGiven ? " (--threshold)" : " (Otsu)"));
  console.WriteLine(report.inverted ? "Inverted: the border is mostly light"
                                    : "Not inverted: the border is mostly dark");
  const std::string stated = report.fileDpi > 0
                                 ? std::to_string(report.fileDpi) + " dpi in the file"
                                 : "no resolution in the file";
  std::string line = "Resolution = " + FormatFixed(report.resolution, 0, 5) + " pixels/mm (" +
                     FormatFixed(report.resolution * kMmPerInch, 0, 1) + " dpi), " +
                     SourceName(report.source);
  line += "; " + stated;
  if (report.regionArea > 0.0) {
    line += "; largest white region " + FormatFixed(report.regionArea, 0, 0) + " pixels";
    if (report.resolution > 0.0) {
      line += " = " +
              FormatFixed(report.regionArea / (report.resolution * report.resolution), 0, 0) +
              " mm2";
    }
  }
  console.WriteLine(line);
}

}  // namespace tessaro::import
