// Card deck files that emulators load: the punches of every card written as
// bytes, one record a card, all 80 columns. A column's punches are 12 bits,
// row 12 in bit 11, row 11 in bit 10, row 0 in bit 9 and rows 1..9 in bits
// 8..0 (the Hollerith word of the emulators' card code).
//
//   ebcdic  80 bytes a card: the byte whose standard card code the column
//           holds (every one of the 256 codes has its own punches)
//   cr11    160 bytes a card: per column rows 4-9 in bits 5-0 of a first
//           byte, rows 12, 11, 0, 1, 2, 3 in bits 5-0 of a second, no parity
//   h80     the header "H80", then per card 3 header bytes with bit 7 set and
//           the 80 columns packed two in three bytes, big-endian
//   bin     160 bytes a card: per column a little-endian 16-bit word, the
//           Hollerith word shifted left by 4 (row 12 in bit 15, row 9 in bit 4)
//   cbn     160 bytes a card: per column rows 12-3 then rows 4-9 in bits 5-0,
//           bit 6 making the count of ones odd, bit 7 set on the card's first byte
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "reading/code_table.h"

namespace tessaro {

inline constexpr int kDeckColumns = 80;

using ColumnPunches = uint16_t;
using CardPunches = std::array<ColumnPunches, kDeckColumns>;

enum class DeckFormat { Ebcdic, Cr11, H80, Bin, Cbn };

// The formats' names as the programs' --format takes them.
inline constexpr std::array<std::string_view, 5> kDeckFormatNames{"ebcdic", "cr11", "h80", "bin",
                                                                  "cbn"};
std::optional<DeckFormat> DeckFormatNamed(std::string_view name);
std::string_view DeckFormatName(DeckFormat format);

// A column's 12 marks for rows 12, 11, 0, 1, ..., 9 ("O" punched, anything
// else not) as a Hollerith word, and back.
ColumnPunches PunchesOfMarks(std::string_view marks);
std::string MarksOfPunches(ColumnPunches punches);
// The 80 columns of a reading (CardReading::punched); missing columns are blank.
CardPunches CardOfMarks(const std::vector<std::string>& columns);

// The standard card code of an EBCDIC byte, and the byte of a column's
// punches (nothing for the 3840 patterns no byte has).
ColumnPunches PunchesOfEbcdic(uint8_t byte);
std::optional<uint8_t> EbcdicOfPunches(ColumnPunches punches);

// The first card column (1-based) whose punches no EBCDIC byte has.
std::optional<int> FirstColumnWithoutEbcdic(const CardPunches& card);

// A line of text punched in a code table's card code: each character as the
// first entry that has it, columns past the text blank. Nothing, and the
// first column (1-based) of a character the table lacks, or 81 for a text
// longer than a card, in badColumn.
std::optional<CardPunches> CardOfText(std::string_view text, const CodeTableEntries& table,
                                      int& badColumn);

// What a deck file begins with before its first card ("H80" for h80).
std::string DeckHeader(DeckFormat format);
// One card's record. Precondition for ebcdic: FirstColumnWithoutEbcdic is empty.
std::string EncodeCard(DeckFormat format, const CardPunches& card);

// A deck file that is not what its format says: the record and what is wrong.
class DeckFormatError : public TessaroError {
 public:
  using TessaroError::TessaroError;
};

// The cards of a whole deck file (header included). DeckFormatError when the
// length is no whole number of records, a header or parity is wrong, or a
// bin word has bits below bit 4.
std::vector<CardPunches> DecodeDeck(DeckFormat format, std::string_view bytes);

}  // namespace tessaro
