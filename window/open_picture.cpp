/*
 * Condenses an import's report, together with its mirrored flag, into one line of text.
 */
#include "window/open_picture.h"

#include "base/format.h"

namespace tessaro {

std::string DescribeForStatus(const ScanImport& import) {
  // Short enough for the status field at its design width.
  const import::ImportReport& r = import.report;
  // A given threshold hides the candidate's name. Resolution is held in pixels per mm, so 11.811
  // becomes "300 dpi".
  std::string text = r.format + ", threshold " + std::to_string(r.threshold) + " (" +
                     (r.thresholdGiven ? std::string("given") : r.candidate) + "), " +
                     FormatFixed(r.resolution * import::kMmPerInch, 0, 0) + " dpi (";
  switch (r.source) {
    case import::ResolutionSource::File:
      text += "file";
      break;
    case import::ResolutionSource::Estimated:
      text += "estimated";
      break;
    case import::ResolutionSource::Option:
      text += "given";
      break;
    case import::ResolutionSource::None:
      text += "none";
      break;
  }
  // Both texts begin with the bracket that closes the one opened before the switch.
  text += r.inverted ? "), inverted" : "), not inverted";
  text += import.mirrored ? ", mirrored" : ", not mirrored";
  return text;
}

}  // namespace tessaro
