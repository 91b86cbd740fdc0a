// A card read written as a record of a deck file (reading/deck_formats.h):
// the punches as read, whatever the code table made of them.
#pragma once

#include <string>
#include <variant>

#include "reading/deck_formats.h"
#include "reading/pipeline.h"

namespace tessaro {

// The record, or the line for standard error when the card cannot be written
// in this format (ebcdic: a column whose punches no byte has).
struct DeckRecord {
  std::string bytes;
  std::string refusal;  // empty when written
};

DeckRecord DeckRecordOf(DeckFormat format, const CardReading& reading);

// "12-0-8-2": the rows of a column's punches, "blank" when none.
std::string PunchNotation(ColumnPunches punches);

}  // namespace tessaro
