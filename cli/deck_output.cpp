/*
 * Encodes a reading's punches as one record, after checking for EBCDIC that each column has a
 * byte; a refusal names the first column that has none and spells out its rows.
 */
#include "cli/deck_output.h"

#include <array>

namespace tessaro {

std::string PunchNotation(ColumnPunches punches) {
  static constexpr std::array<const char*, 12> kRows{"12", "11", "0", "1", "2", "3",
                                                     "4",  "5",  "6", "7", "8", "9"};
  std::string text;
  for (size_t r = 0; r < kRows.size(); ++r) {
    // Row 12 is bit 0x800 and row 9 is bit 0x001, so 0x900 gives "12-1".
    if (!(punches & (0x800u >> r))) continue;
    if (!text.empty()) text += '-';
    text += kRows[r];
  }
  return text.empty() ? "blank" : text;
}

DeckRecord DeckRecordOf(DeckFormat format, const CardReading& reading) {
  const CardPunches card = CardOfMarks(reading.punched);
  if (format == DeckFormat::Ebcdic) {
    // The column found is counted from 1, hence the - 1 when it indexes card.
    if (const auto column = FirstColumnWithoutEbcdic(card)) {
      return {{},
              "column " + std::to_string(*column) + ": punches " +
                  PunchNotation(card[static_cast<size_t>(*column - 1)]) +
                  " have no EBCDIC byte; card not written (a binary format writes every "
                  "pattern: --format cr11, h80, bin or cbn)"};
    }
  }
  return {EncodeCard(format, card), {}};
}

}  // namespace tessaro
