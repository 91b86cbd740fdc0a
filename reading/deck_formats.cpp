/*
 * Converts punched cards between deck file bytes, EBCDIC, text and strings of marks. The
 * conversions meet in CardPunches, one 12-bit pattern per column, row 12 in the highest bit and
 * row 9 in the lowest. EncodeCard gives the bytes of one card, and DeckHeader what must stand once
 * before the first; DecodeDeck takes the whole file and throws at the first fault, giving back no
 * cards. EBCDIC cannot hold every pattern, so FirstColumnWithoutEbcdic should be asked before
 * encoding to it.
 */
#include "reading/deck_formats.h"

#include <algorithm>
#include <bit>

namespace tessaro {

namespace {

constexpr ColumnPunches kRow12 = 0x800;
constexpr ColumnPunches kRow11 = 0x400;
constexpr ColumnPunches kRow0 = 0x200;
// Row(1) is 0x100 and Row(9) is 0x001, following on from row 0 at 0x200.
constexpr ColumnPunches Row(int digit) { return static_cast<ColumnPunches>(1u << (9 - digit)); }

// The System/360 card code of the 256 EBCDIC bytes, built from its rule:
// the high two bits of the byte pick a quarter, the next two a zone, the low
// four a digit. "Single" zones are 12, 11, 0 and none; "double" zones 12-0,
// 12-11, 11-0 and 12-11-0.
constexpr std::array<ColumnPunches, 4> kSingleZone{kRow12, kRow11, kRow0, 0};
constexpr std::array<ColumnPunches, 4> kDoubleZone{kRow12 | kRow0, kRow12 | kRow11, kRow11 | kRow0,
                                                   kRow12 | kRow11 | kRow0};

// Digits 1-9 punch their row; A-F punch 8 and 2-7.
constexpr ColumnPunches DigitPunches(int d) {
  if (d >= 1 && d <= 9) return Row(d);
  // For 0xB this is rows 8 and 3: 0x002 | 0x040 = 0x042.
  if (d >= 10) return Row(8) | Row(d - 8);
  return 0;
}

// Example: 0xC1 has quarter 3, zone 0 and digit 1, giving rows 12 and 1, 0x900. Single bytes that
// break the rule are tested before the general cases of their quarter.
constexpr ColumnPunches EbcdicRule(int byte) {
  const int quarter = byte >> 6;
  const int zone = (byte >> 4) & 3;
  const int d = byte & 0xF;
  const ColumnPunches single = kSingleZone[zone];
  const ColumnPunches dual = kDoubleZone[zone];
  switch (quarter) {
    case 0:  // control characters: a 9 punch with the zone
      if (d == 0) return dual | Row(9) | Row(8) | Row(1);
      // The general line would give zone and 9 alone, which is already the pattern of 0xC9 and its
      // like in the last quarter.
      if (d == 9) return single | Row(9) | Row(8) | Row(1);
      return single | Row(9) | DigitPunches(d);
    case 1:
      // By the general lines below, 0x61 would get 11-0-9-1 and 0x6A 0-8-2; those patterns belong
      // to 0xE1 and 0xE0.
      if (byte == 0x61) return kRow0 | Row(1);   // "/"
      if (byte == 0x6A) return kRow12 | kRow11;  // broken bar
      // 0x40 is the blank column, 0x50 gets row 12, 0x60 row 11 and 0x70 rows 12-11-0: the single
      // zones are shifted by one here.
      if (d == 0) return zone == 0 ? 0 : zone == 3 ? dual : kSingleZone[zone - 1];
      if (d <= 8) return dual | Row(9) | DigitPunches(d);
      if (d == 9) return single | Row(8) | Row(1);
      return single | DigitPunches(d);
    case 2:
      if (d == 0) return dual | Row(8) | Row(1);
      return dual | DigitPunches(d);
    default:
      if (byte == 0xE0) return kRow0 | Row(8) | Row(2);
      if (byte == 0xE1) return kRow11 | kRow0 | Row(9) | Row(1);
      // 0xC0 gets 12-0, 0xD0 11-0 and 0xF0, the digit zero, row 0 alone.
      if (d == 0) return zone == 0 ? kRow12 | kRow0 : zone == 1 ? kRow11 | kRow0 : kRow0;
      if (d <= 9) return single | DigitPunches(d);
      return dual | Row(9) | DigitPunches(d);
  }
}

struct EbcdicTables {
  std::array<ColumnPunches, 256> punches{};
  // Indexed by the 12-bit pattern, the reverse of punches. The type is signed and wider than a
  // byte to hold -1 beside 0..255.
  std::array<int16_t, 4096> byte{};  // -1: no byte
  EbcdicTables() {
    byte.fill(-1);
    for (int b = 0; b < 256; ++b) {
      punches[static_cast<size_t>(b)] = EbcdicRule(b);
      byte[EbcdicRule(b)] = static_cast<int16_t>(b);
    }
  }
};

const EbcdicTables& Ebcdic() {
  // Built at the first call and only read afterwards.
  static const EbcdicTables tables;
  return tables;
}

constexpr size_t kBinaryRecord = 2 * kDeckColumns;
// Three header bytes, then three bytes for two columns: with 80 columns 3 + 40 * 3 = 123.
constexpr size_t kH80Record = 3 + kDeckColumns / 2 * 3;
constexpr std::string_view kH80Header = "H80";

// Bit 6 of a cbn byte: set when the six data bits hold an even number of ones.
uint8_t WithOddParity(uint8_t six) {
  // 000011 has two ones and gets bit 6; 000001 has one and stays. Six zeros count as even, so an
  // unpunched half column is 0x40.
  return static_cast<uint8_t>(six | ((std::popcount(six) % 2 == 0) ? 0x40 : 0));
}

[[noreturn]] void Bad(DeckFormat format, size_t card, const std::string& what) {
  throw DeckFormatError(std::string(DeckFormatName(format)) + " deck, card " +
                        std::to_string(card + 1) + ": " + what);
}

}  // namespace

std::optional<DeckFormat> DeckFormatNamed(std::string_view name) {
  // A name's position is its enumerator's value, so kDeckFormatNames must keep the order of
  // DeckFormat. DeckFormatName relies on the same.
  for (size_t i = 0; i < kDeckFormatNames.size(); ++i)
    if (kDeckFormatNames[i] == name) return static_cast<DeckFormat>(i);
  return std::nullopt;
}

std::string_view DeckFormatName(DeckFormat format) {
  return kDeckFormatNames[static_cast<size_t>(format)];
}

// Marks run from row 12 down to row 9: an "O" at positions 0 and 3 gives 0x800 | 0x100 = 0x900.
// Missing marks count as unpunched and those past the twelfth are ignored.
ColumnPunches PunchesOfMarks(std::string_view marks) {
  ColumnPunches p = 0;
  for (size_t r = 0; r < 12 && r < marks.size(); ++r)
    if (marks[r] == 'O') p |= static_cast<ColumnPunches>(0x800u >> r);
  return p;
}

std::string MarksOfPunches(ColumnPunches punches) {
  std::string marks(12, ' ');
  for (size_t r = 0; r < 12; ++r)
    if (punches & (0x800u >> r)) marks[r] = 'O';
  return marks;
}

CardPunches CardOfMarks(const std::vector<std::string>& columns) {
  CardPunches card{};
  for (size_t k = 0; k < card.size() && k < columns.size(); ++k)
    card[k] = PunchesOfMarks(columns[k]);
  return card;
}

ColumnPunches PunchesOfEbcdic(uint8_t byte) { return Ebcdic().punches[byte]; }

std::optional<uint8_t> EbcdicOfPunches(ColumnPunches punches) {
  const int16_t b = Ebcdic().byte[punches & 0xFFF];
  // The mask above only keeps the index inside the table; a value with higher bits is refused
  // here, so 0x1900 does not pass for 0x900.
  if (b < 0 || punches > 0xFFF) return std::nullopt;
  return static_cast<uint8_t>(b);
}

std::optional<int> FirstColumnWithoutEbcdic(const CardPunches& card) {
  for (size_t k = 0; k < card.size(); ++k)
    if (!EbcdicOfPunches(card[k])) return static_cast<int>(k) + 1;
  return std::nullopt;
}

// badColumn, counted from 1, is set only on failure. Columns past the end of the text stay
// unpunched.
std::optional<CardPunches> CardOfText(std::string_view text, const CodeTableEntries& table,
                                      int& badColumn) {
  if (text.size() > kDeckColumns) {
    badColumn = kDeckColumns + 1;
    return std::nullopt;
  }
  CardPunches card{};
  for (size_t k = 0; k < text.size(); ++k) {
    // An entry is its character followed by its marks. Entry 0 is skipped, so the table must not
    // be empty; the first entry with the character wins.
    const auto entry = std::find_if(table.begin() + 1, table.end(), [&](const std::string& e) {
      return !e.empty() && e[0] == text[k];
    });
    if (entry == table.end()) {
      badColumn = static_cast<int>(k) + 1;
      return std::nullopt;
    }
    card[k] = PunchesOfMarks(std::string_view(*entry).substr(1));
  }
  return card;
}

std::string DeckHeader(DeckFormat format) {
  return format == DeckFormat::H80 ? std::string(kH80Header) : std::string();
}

std::string EncodeCard(DeckFormat format, const CardPunches& card) {
  std::string out;
  // Keeps the low eight bits, so the shifts below may leave higher ones standing.
  auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value & 0xFF)); };
  switch (format) {
    case DeckFormat::Ebcdic:
      // A pattern without an EBCDIC byte is written as 0 and cannot be recovered from the deck.
      for (ColumnPunches p : card) put(EbcdicOfPunches(p).value_or(0));
      break;
    case DeckFormat::Cr11:
      for (ColumnPunches p : card) {
        // Low six bits (rows 4 to 9) first, then rows 12 to 3; cbn below has the halves the other
        // way round.
        put(p & 077);
        put((p >> 6) & 077);
      }
      break;
    case DeckFormat::H80:
      put(0x80);
      put(0x80);
      put(0x80);
      for (size_t k = 0; k < card.size(); k += 2) {
        // Two columns share three bytes: 0x900 and 0x842 become 0x90, 0x08, 0x42. The step of two
        // needs an even number of columns.
        const unsigned a = card[k] & 0xFFF, b = card[k + 1] & 0xFFF;
        put(a >> 4);
        put(((a & 0xF) << 4) | (b >> 8));
        put(b);
      }
      break;
    case DeckFormat::Bin:
      for (ColumnPunches p : card) {
        // The low four bits go to the upper half of the first byte: 0x842 becomes 0x20, 0x84.
        put((p & 0xF) << 4);
        put(p >> 4);
      }
      break;
    case DeckFormat::Cbn:
      for (ColumnPunches p : card) {
        put(WithOddParity(static_cast<uint8_t>((p >> 6) & 077)));
        put(WithOddParity(static_cast<uint8_t>(p & 077)));
      }
      // Bit 7 marks the start of a card. It is set after the parity, which does not count it.
      out[0] = static_cast<char>(static_cast<uint8_t>(out[0]) | 0x80);
      break;
  }
  return out;
}

std::vector<CardPunches> DecodeDeck(DeckFormat format, std::string_view bytes) {
  auto at = [&bytes](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[i])); };
  std::vector<CardPunches> cards;
  size_t record = format == DeckFormat::Ebcdic ? kDeckColumns
                  : format == DeckFormat::H80  ? kH80Record
                                               : kBinaryRecord;
  if (format == DeckFormat::H80) {
    if (bytes.substr(0, kH80Header.size()) != kH80Header)
      throw DeckFormatError("h80 deck: the file does not begin with \"H80\"");
    // The lambda at refers to this same view, so from here on its indices count from the first
    // card.
    bytes.remove_prefix(kH80Header.size());
  }
  if (bytes.size() % record != 0) {
    // With 160-byte records, 330 bytes are reported as card 3 having 10 bytes.
    Bad(format, bytes.size() / record,
        std::to_string(bytes.size() % record) + " bytes, a card is " + std::to_string(record));
  }
  for (size_t c = 0; c * record < bytes.size(); ++c) {
    const size_t base = c * record;
    CardPunches card{};
    switch (format) {
      case DeckFormat::Ebcdic:
        for (size_t k = 0; k < card.size(); ++k)
          card[k] = PunchesOfEbcdic(static_cast<uint8_t>(at(base + k)));
        break;
      case DeckFormat::Cr11:
        for (size_t k = 0; k < card.size(); ++k) {
          const unsigned lo = at(base + 2 * k), hi = at(base + 2 * k + 1);
          if ((lo | hi) & 0xC0) Bad(format, c, "bits 6-7 set in column " + std::to_string(k + 1));
          card[k] = static_cast<ColumnPunches>(lo | (hi << 6));
        }
        break;
      case DeckFormat::H80:
        // The AND keeps bit 7 only if all three header bytes have it.
        if ((at(base) & at(base + 1) & at(base + 2) & 0x80) == 0)
          Bad(format, c, "a card header byte without bit 7");
        for (size_t k = 0; k < card.size(); k += 2) {
          const size_t i = base + 3 + k / 2 * 3;
          card[k] = static_cast<ColumnPunches>(((at(i) << 4) | (at(i + 1) >> 4)) & 0xFFF);
          card[k + 1] = static_cast<ColumnPunches>(((at(i + 1) & 0xF) << 8) | at(i + 2));
        }
        break;
      case DeckFormat::Bin:
        for (size_t k = 0; k < card.size(); ++k) {
          const unsigned lo = at(base + 2 * k), hi = at(base + 2 * k + 1);
          if (lo & 0xF) Bad(format, c, "bits 0-3 set in column " + std::to_string(k + 1));
          card[k] = static_cast<ColumnPunches>((lo >> 4) | (hi << 4));
        }
        break;
      case DeckFormat::Cbn:
        for (size_t k = 0; k < 2 * card.size(); ++k) {
          unsigned b = at(base + k);
          if (k == 0) {
            if (!(b & 0x80)) Bad(format, c, "the first byte without bit 7");
            // Bit 7 must go before the parity comparison, which covers the whole byte.
            b &= 0x7F;
          }
          if (b & 0x80) Bad(format, c, "bit 7 set past the first byte");
          if (WithOddParity(static_cast<uint8_t>(b & 077)) != b)
            Bad(format, c, "parity wrong in column " + std::to_string(k / 2 + 1));
          // Even k brings the upper six bits, odd k the lower six; OR joins them in the zeroed
          // column.
          card[k / 2] = static_cast<ColumnPunches>(card[k / 2] | ((b & 077) << (k % 2 ? 0 : 6)));
        }
        break;
    }
    cards.push_back(card);
  }
  return cards;
}

}  // namespace tessaro
