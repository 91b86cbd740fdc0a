/*
 * Turns the outcome of a reading into one JSON object: a card with its text and measures, a
 * refused card with an error, or a scan that failed with a message. Callers choose between the
 * card and the failure builder, and both nest the import object only when given a non-null import.
 * Nothing is kept between calls, and the inputs are only read.
 */
#include "reading/card_json.h"

#include <cmath>

#include "reading/import_json.h"
#include "reading/json_text.h"
#include "reading/messages.h"
#include "reading/orientation.h"

namespace tessaro {

nlohmann::json ImportJson(const ScanImport& import) {
  // A file that was not converted returns here, before its report is looked at, so the object has
  // three members and no threshold or resolution.
  if (!import.converted)
    return {{"converted", false}, {"format", "BMP"}, {"mirrored", import.mirrored}};
  const import::ImportReport& r = import.report;
  // The resolution is in pixels per millimetre, so 8 gives a dpi of 203.2. A file dpi of zero or
  // less is written as null.
  nlohmann::json j = {{"converted", true},
                      {"format", r.format},
                      {"mirrored", import.mirrored},
                      {"bits_per_pixel", r.depth},
                      {"width", r.width},
                      {"height", r.height},
                      {"threshold", r.threshold},
                      {"threshold_source", r.thresholdGiven ? "--threshold" : r.candidate},
                      {"inverted", r.inverted},
                      {"resolution", r.resolution},
                      {"dpi", r.resolution * import::kMmPerInch},
                      {"resolution_source", import::SourceName(r.source)},
                      {"file_dpi", r.fileDpi > 0 ? nlohmann::json(r.fileDpi) : nlohmann::json()}};
  // Merged last: a member of the same name from this call would replace one set above.
  j.update(CardSeekingJson(r));
  return j;
}

nlohmann::json CardJson(const std::string& file, const CardReading& r, const ScanImport* import,
                        int columns) {
  // A refused card returns before its text is cut, so readers must look for "error" before
  // expecting "text".
  if (r.outcome == CardReading::Outcome::Rejected) {
    nlohmann::json j{{"file", file}, {"card", r.card}, {"error", kRescanMessage}};
    SetFileName(j, file);
    if (import) j["import"] = ImportJson(*import);
    return j;
  }
  // The pipeline may have decoded more columns than are printed (for the
  // sequence field); only the printed ones count.
  const std::string text = r.text.substr(0, static_cast<size_t>(columns));
  // Columns count from 1 and text positions from 0: with 72 columns the text keeps positions 0 to
  // 71, and column 72 stays listed while 73 is dropped.
  std::vector<int32_t> unknownColumns, outsideColumns;
  for (int32_t column : r.unknownColumns)
    if (column <= columns) unknownColumns.push_back(column);
  for (int32_t column : r.outsideColumns)
    if (column <= columns) outsideColumns.push_back(column);
  nlohmann::json j{{"file", file},
                   {"card", r.card},
                   {"centroid", {r.centroid.x, r.centroid.y}},
                   {"text", text},
                   {"unknown_columns", unknownColumns},
                   {"holes", r.holes},
                   {"holes_without_cell", r.holesWithoutCell},
                   {"doubtful_columns", r.doubtfulColumns},
                   {"outside_columns", outsideColumns},
                   {"orientation", OrientationName(r.orientation)},
                   {"orientation_sure", r.orientationSure}};
  // NaN marks a missing fit quality and has no JSON number, so it becomes an explicit null and the
  // member is still present.
  j["quality_first"] =
      std::isnan(r.qualityFirst) ? nlohmann::json() : nlohmann::json(r.qualityFirst);
  j["quality_last"] = std::isnan(r.qualityLast) ? nlohmann::json() : nlohmann::json(r.qualityLast);
  SetFileName(j, file);
  if (import) j["import"] = ImportJson(*import);
  return j;
}

nlohmann::json FailureJson(const std::string& file, const std::string& message,
                           const ScanImport* import) {
  nlohmann::json j{{"file", file}, {"error", message}};
  SetFileName(j, file);
  if (import) j["import"] = ImportJson(*import);
  return j;
}

}  // namespace tessaro
