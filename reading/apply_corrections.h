// A card's saved corrections laid over what the reader gave: the text and
// punches of each corrected column are the person's, and a corrected column
// is no longer unknown or doubtful. What was read is kept beside it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "reading/corrections.h"
#include "reading/pipeline.h"

namespace tessaro {

struct CorrectedCard {
  std::string readText;                    // the text as read
  std::vector<ColumnCorrection> applied;  // "read" is what this reading gave
};

// Applies the corrections to a decoded reading. Columns past the decoded text
// change only the punches.
CorrectedCard ApplyCorrections(const CardCorrections& corrections, CardReading& reading);

// "read_text" and "corrections" ({column, read, corrected}) for the card's
// JSON object, of the columns up to `columns`.
void AddCorrectionsJson(nlohmann::json& card, const CorrectedCard& corrected, int columns);

}  // namespace tessaro
