// The import's card-seeking members of a reading's JSON "import" object
// (beside the members it always had): threshold_reason, threshold_candidates
// (name, threshold, inverted, cards), polarity_source, card_shaped.
#pragma once

#include <nlohmann/json.hpp>

#include "reading/import/import.h"

namespace tessaro {

nlohmann::json CardSeekingJson(const import::ImportReport& report);

}  // namespace tessaro
