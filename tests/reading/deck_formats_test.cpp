/*
 * Checks the encoding of cards into the deck formats of card reader emulators and back, and the
 * table between punches and EBCDIC bytes. A card is 80 column values of 12 bits, row 12 at 0x800
 * down to row 9 at 0x001. The tests encode one fixture card, compare bytes worked out by hand, and
 * decode a deck made of the format's header followed by records; damaged copies of the same
 * records must throw DeckFormatError.
 */
#include "reading/deck_formats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessaro {
namespace {

// Column 1: 12-0-9-8-1 (EBCDIC 00), column 2: 12-1 ("A", EBCDIC C1), column
// 80: every row punched (no EBCDIC byte); the rest blank.
CardPunches Fixture() {
  CardPunches card{};
  // 0xB03 is 0x800 + 0x200 + 0x100 + 0x002 + 0x001, the rows 12, 0, 1, 8 and 9.
  card[0] = 0xB03;
  card[1] = 0x900;
  card[79] = 0xFFF;
  return card;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  // Added one by one because the records contain zero bytes, which would end a string built from a
  // literal.
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// The first bytes of each format, worked out by hand from the emulators'
// readers: SIMH's PDP-11 CR11 (column binary and card image) and its card
// library's bin and cbn.
TEST(DeckFormats, FirstColumnsAsTheEmulatorsReadThem) {
  struct Case {
    DeckFormat format;
    size_t recordSize;
    std::string begins;  // after the deck header
  };
  // For column 1, 0xB03, cr11 writes the low six bits and then the high six: 03 2C. bin shifts
  // left by four and writes the low byte first: 30 B0. h80 packs two columns into three bytes
  // after three bytes of 80, so B03 900 gives B0 39 00 and a record has 3 + 120 bytes. cbn writes
  // the high six bits first and adds 0x40 where the count of ones is even: 2C has three ones and
  // gets only the 0x80 of the first byte, giving AC, while 03 becomes 43.
  const Case cases[] = {
      {DeckFormat::Cr11, 160, Bytes({0x03, 0x2C, 0x00, 0x24})},
      {DeckFormat::H80, 123, Bytes({0x80, 0x80, 0x80, 0xB0, 0x39, 0x00})},
      {DeckFormat::Bin, 160, Bytes({0x30, 0xB0, 0x00, 0x90})},
      {DeckFormat::Cbn, 160, Bytes({0xAC, 0x43, 0x64, 0x40})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(DeckFormatName(c.format)));
    const std::string record = EncodeCard(c.format, Fixture());
    ASSERT_EQ(record.size(), c.recordSize);
    EXPECT_EQ(record.substr(0, c.begins.size()), c.begins);
    // The header stands once at the start of the deck, not before each record.
    const std::string deck = DeckHeader(c.format) + record + record;
    const std::vector<CardPunches> back = DecodeDeck(c.format, deck);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], Fixture());
    EXPECT_EQ(back[1], Fixture());
  }
  EXPECT_EQ(DeckHeader(DeckFormat::H80), "H80");
  // Column 80 of h80 is the low 12 bits of the record's last three bytes.
  const std::string h80 = EncodeCard(DeckFormat::H80, Fixture());
  EXPECT_EQ(h80.substr(120), Bytes({0x00, 0x0F, 0xFF}));
  // cbn: every byte has odd parity over bits 0-6; only the first has bit 7.
  const std::string cbn = EncodeCard(DeckFormat::Cbn, Fixture());
  for (size_t i = 0; i < cbn.size(); ++i) {
    const auto b = static_cast<uint8_t>(cbn[i]);
    EXPECT_EQ(__builtin_popcount(b & 0x7F) % 2, 1) << "byte " << i;
    EXPECT_EQ((b & 0x80) != 0, i == 0) << "byte " << i;
  }
}

TEST(DeckFormats, EbcdicHasAllTwoHundredFiftySixCodes) {
  std::set<ColumnPunches> seen;
  for (int b = 0; b < 256; ++b) {
    const ColumnPunches p = PunchesOfEbcdic(static_cast<uint8_t>(b));
    seen.insert(p);
    EXPECT_EQ(EbcdicOfPunches(p), b);
  }
  // 256 different patterns: no two bytes share one, which is what makes the way back unambiguous.
  EXPECT_EQ(seen.size(), 256u);
  // Codes every System/360 card reader manual lists.
  struct Known {
    int byte;
    ColumnPunches punches;
  };
  const Known known[] = {{0x40, 0x000}, {0xF0, 0x200}, {0xF9, 0x001}, {0xC1, 0x900},
                         {0xE2, 0x280}, {0x4B, 0x842}, {0x61, 0x300}, {0x81, 0xB00},
                         {0x02, 0x881}, {0x6A, 0xC00}, {0xE0, 0x282}, {0x7C, 0x022},
                         {0x00, 0xB03}, {0xFF, 0xE07}, {0x50, 0x800}, {0x60, 0x400}};
  for (const Known& k : known) {
    EXPECT_EQ(PunchesOfEbcdic(static_cast<uint8_t>(k.byte)), k.punches) << std::hex << k.byte;
  }
  // Columns count from 1, so card[79] is column 80. The two punched columns before it do have
  // EBCDIC bytes.
  EXPECT_EQ(FirstColumnWithoutEbcdic(Fixture()), 80);
  CardPunches blank{};
  EXPECT_EQ(FirstColumnWithoutEbcdic(blank), std::nullopt);
  EXPECT_EQ(EncodeCard(DeckFormat::Ebcdic, blank), std::string(80, '\x40'));
}

TEST(DeckFormats, DamagedDecksAreRefused) {
  const std::string cbn = EncodeCard(DeckFormat::Cbn, Fixture());
  std::string badParity = cbn;
  // Byte 5 is the second half of blank column 3: 0x40 becomes 0x00, whose count of ones is even.
  badParity[5] = static_cast<char>(badParity[5] ^ 0x40);
  std::string noMark = cbn;
  noMark[0] = static_cast<char>(noMark[0] & 0x7F);
  std::string binLowBits = EncodeCard(DeckFormat::Bin, Fixture());
  // The low byte of column 2. The shift by four leaves its lowest four bits zero, so a one there
  // cannot come from a card.
  binLowBits[2] = 0x01;
  std::string h80NoBit = "H80" + EncodeCard(DeckFormat::H80, Fixture());
  // The three letters come first, so index 4 is the second of the record's three 0x80 bytes.
  h80NoBit[4] = 0x00;
  struct Case {
    DeckFormat format;
    std::string bytes;
  };
  const Case cases[] = {
      {DeckFormat::Cbn, badParity},
      {DeckFormat::Cbn, noMark},
      {DeckFormat::Cbn, cbn.substr(0, 159)},
      {DeckFormat::Bin, binLowBits},
      {DeckFormat::Cr11, std::string(160, '\x40')},
      {DeckFormat::H80, h80NoBit},
      {DeckFormat::H80, EncodeCard(DeckFormat::H80, Fixture())},  // no "H80"
      {DeckFormat::Ebcdic, std::string(81, '\x40')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(DeckFormatName(c.format)));
    EXPECT_THROW(DecodeDeck(c.format, c.bytes), DeckFormatError);
  }
  // A deck without cards is valid, but h80 still needs its header.
  EXPECT_TRUE(DecodeDeck(DeckFormat::Ebcdic, "").empty());
  EXPECT_TRUE(DecodeDeck(DeckFormat::H80, "H80").empty());
}

TEST(DeckFormats, MarksAndPunchesAgree) {
  // The first mark is row 12 and the last row 9: marks at positions 0 and 2 give 0x800 + 0x200.
  EXPECT_EQ(PunchesOfMarks("O O         "), 0xA00);
  EXPECT_EQ(PunchesOfMarks("           O"), 0x001);
  EXPECT_EQ(MarksOfPunches(0xB03), "O OO      OO");
  for (const char* name : {"ebcdic", "cr11", "h80", "bin", "cbn"})
    EXPECT_EQ(DeckFormatName(*DeckFormatNamed(name)), name);
  EXPECT_FALSE(DeckFormatNamed("text"));
}

}  // namespace
}  // namespace tessaro
