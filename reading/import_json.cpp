/*
 * Turns the card-seeking part of an import report into a JSON object, copying the threshold
 * candidates in the report's order into a nested array.
 */
#include "reading/import_json.h"

namespace tessaro {

nlohmann::json CardSeekingJson(const import::ImportReport& report) {
  // Made an array explicitly: a default json value is null and would stay null when there are no
  // candidates.
  nlohmann::json candidates = nlohmann::json::array();
  for (const import::ImportReport::Candidate& c : report.candidates) {
    candidates.push_back({{"name", c.name},
                          {"threshold", c.threshold},
                          {"inverted", c.inverted},
                          {"cards", c.cards}});
  }
  return {{"threshold_reason", report.candidateReason},
          {"threshold_candidates", candidates},
          {"polarity_source", report.polaritySource},
          {"card_shaped", report.cardShaped},
          {"straightened", report.straightened},
          {"page", report.page},
          {"pages", report.pages}};
}

}  // namespace tessaro
