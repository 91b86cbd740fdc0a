/*
 * Overwrites the corrected columns of a card reading in place and then writes the changes as JSON,
 * working from the returned record because the reading itself no longer holds the original text.
 */
#include "reading/apply_corrections.h"

#include <algorithm>

namespace tessaro {

namespace {

void Drop(std::vector<int32_t>& columns, int32_t column) {
  columns.erase(std::remove(columns.begin(), columns.end(), column), columns.end());
}

}  // namespace

CorrectedCard ApplyCorrections(const CardCorrections& corrections, CardReading& reading) {
  CorrectedCard result;
  result.readText = reading.text;
  // Works on a copy, so the caller's corrections stay as they are; of two corrections for one
  // column, the second records the first one's character as read.
  for (ColumnCorrection c : corrections.columns) {
    // Columns count from 1; a column of 0 wraps to a huge index and fails each size test below.
    const auto index = static_cast<size_t>(c.column - 1);
    if (index < reading.text.size()) {
      c.read = reading.text.substr(index, 1);
      reading.text[index] = c.corrected[0];
    } else {
      c.read.clear();
    }
    if (index < reading.punched.size()) reading.punched[index] = c.punches;
    Drop(reading.unknownColumns, c.column);
    Drop(reading.doubtfulColumns, c.column);
    if (index < reading.columnDoubt.size()) reading.columnDoubt[index] = ColumnDoubtReason::None;
    result.applied.push_back(std::move(c));
  }
  return result;
}

void AddCorrectionsJson(nlohmann::json& card, const CorrectedCard& corrected, int columns) {
  card["read_text"] = corrected.readText.substr(0, static_cast<size_t>(columns));
  nlohmann::json list = nlohmann::json::array();
  for (const ColumnCorrection& c : corrected.applied)
    if (c.column <= columns)
      list.push_back({{"column", c.column}, {"read", c.read}, {"corrected", c.corrected}});
  card["corrections"] = list;
}

}  // namespace tessaro
