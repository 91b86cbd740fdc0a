// Deck order from the sequence field: keys, out-of-order, duplicated and
// missing cards, sorting, and the JSON "sequence" member, on punched cards.
#include <gtest/gtest.h>

#include "cli/deck_check.h"
#include "tests/batch/batch_fixture.h"

namespace tessaro {
namespace {

using namespace testing;

// Tests deck order on three levels: the parsing of a sequence field and of a column range,
// DeckCheck fed with fields by hand, and the whole reader on punched cards. A field becomes a key
// of prefix and number; DeckCheck takes the fields in input order through Add, and Finish, called
// after the last card, completes the report. In the reader tests that report goes to the error
// text, while the cards, sorted or not, go to the output lines.
TEST(SequenceKey, FieldsSplitIntoPrefixAndNumber) {
  struct Case {
    std::string field;
    bool keyed;
    std::string prefix;
    std::optional<int64_t> number;
  };
  // Blanks before the prefix are dropped but one inside it stays, as in "MAIN ". A field without a
  // number that fits is still a key, all prefix; a blank field or one with a question mark is
  // none.
  const Case cases[] = {
      {"00000010", true, "", 10},
      {"SQRS0420", true, "SQRS", 420},
      {"  MAIN 7", true, "MAIN ", 7},
      {"ABCDEFGH", true, "ABCDEFGH", std::nullopt},
      {"        ", false, "", std::nullopt},
      {"SQ?S0010", false, "", std::nullopt},
      {"12345678901234567890", true, "12345678901234567890", std::nullopt},  // too long a number
  };
  for (const Case& c : cases) {
    const auto key = KeyOfField(c.field);
    ASSERT_EQ(key.has_value(), c.keyed) << c.field;
    // A field without a key has no prefix or number to compare.
    if (!key) continue;
    EXPECT_EQ(key->prefix, c.prefix) << c.field;
    EXPECT_EQ(key->number, c.number) << c.field;
  }
  // Numbers order by value, not by their text.
  EXPECT_LT(*KeyOfField("A9"), *KeyOfField("A10"));
  // The prefix decides before the number, so A99 comes before B1 although 99 is greater than 1.
  EXPECT_LT(*KeyOfField("A99"), *KeyOfField("B1"));
}

TEST(SequenceKey, ColumnRanges) {
  EXPECT_EQ(ParseColumnRange("73-80"), std::make_pair(73, 80));
  EXPECT_EQ(ParseColumnRange("1-1"), std::make_pair(1, 1));
  // Both bounds must be given, lie within 1 to 80 and not run backwards; equal bounds are a range
  // of one column.
  for (const char* bad :
       {"", "73", "-80", "73-", "80-73", "0-5", "73-81", "a-b", "7 3-80", "1-100"})
    EXPECT_FALSE(ParseColumnRange(bad)) << bad;
}

TEST(DeckCheck, HugeGapsSaturateInsteadOfOverflowing) {
  // Ten runs, each with a gap of nearly 10^18 cards: their sum passes the
  // largest int64_t and must neither wrap to a negative count nor overflow.
  DeckCheck deck(1, 20);
  std::ostringstream err;
  for (const char prefix : std::string("ABCDEFGHIJ")) {
    // The numbers 0, 1 and 2 set a step of 1, so the jump from 2 leaves 999999999999999999 - 2 - 1
    // = 999999999999999996 cards missing in each run.
    for (const char* number : {"0", "1", "2", "999999999999999999"})
      deck.Add(std::string(1, prefix) + number, "x", err);
  }
  deck.Finish(err);
  EXPECT_NE(err.str().find("999999999999999996 card(s) missing between \"A2\""),
            std::string::npos)
      << err.str();
  // Ten such gaps would add up to about 9.99 * 10^18, so the total stops at the largest int64_t
  // and is worded as a lower bound.
  EXPECT_NE(err.str().find("9223372036854775807 or more missing"), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find('-'), std::string::npos) << "no negative count: " << err.str();
}

TEST(DeckCheck, MissingCardsAreJudgedByTheDecksStep) {
  DeckCheck deck(1, 8);
  std::ostringstream err;
  // The differences are 10, 30, 10 and 5, and the step is 10. From 20 to 50 that makes 30 / 10 - 1
  // = 2 missing cards; from 60 to 65 is less than a step and is no gap.
  for (const char* field : {"00000010", "00000020", "00000050", "00000060", "00000065"})
    deck.Add(field, "x", err);
  deck.Finish(err);
  EXPECT_NE(err.str().find("deck: 2 card(s) missing between \"00000020\" and \"00000050\""),
            std::string::npos)
      << err.str();
  EXPECT_EQ(err.str().find("between \"00000060\""), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("deck: 5 card(s), 0 out of order, 0 duplicated, 2 missing"),
            std::string::npos)
      << err.str();
}

// Five one-card scans whose sequence numbers run 10, 30, 20, 20, 60.
struct DeckFolder {
  TempFolder folder;
  std::vector<std::string> cards = {DeckCard("FIRST", "DK000010"), DeckCard("THIRD", "DK000030"),
                                    DeckCard("SECOND", "DK000020"), DeckCard("AGAIN", "DK000020"),
                                    DeckCard("LAST", "DK000060")};
  // The picture at an index shows the card at the same index in `cards`, so tests can compare the
  // two.
  std::vector<std::string> files;
  DeckFolder() {
    for (size_t i = 0; i < cards.size(); ++i)
      files.push_back(WriteCard(folder, "scan" + std::to_string(i) + ".bmp", cards[i]));
  }
};

TEST(Deck, ReportsOrderDuplicatesAndGapsAndSorts) {
  DeckFolder deck;
  ReadOptions options;
  options.scans = deck.files;
  options.deck = true;
  options.jobs = 2;
  const BatchRun run = RunReader(options);
  // Cards out of order, duplicated or missing are reported but do not change the status.
  EXPECT_EQ(run.status, kReadOk) << run.err;
  // Unsorted: input order, columns 1-72 only.
  ASSERT_EQ(run.lines.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(run.lines[i], deck.cards[i].substr(0, 72));
  EXPECT_NE(run.err.find("scan2.bmp: card 1: sequence \"DK000020\" out of order (after "
                         "\"DK000030\")"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("scan3.bmp: card 1: sequence \"DK000020\" duplicated"), std::string::npos);
  // Gaps are sought between neighbours in sequence order, not input order: 30 and 60 come from the
  // second and the fifth scan. With a step of 10, cards 40 and 50 are missing.
  EXPECT_NE(run.err.find("deck: 2 card(s) missing between \"DK000030\" and \"DK000060\""),
            std::string::npos);
  EXPECT_NE(run.err.find("deck: 5 card(s), 1 out of order, 1 duplicated, 2 missing"),
            std::string::npos);

  options.sort = true;
  options.columns = kCardColumns;
  const BatchRun sorted = RunReader(options);
  // The two cards numbered 20 keep their input order, SECOND before AGAIN.
  const std::vector<std::string> expected = {deck.cards[0], deck.cards[2], deck.cards[3],
                                             deck.cards[1], deck.cards[4]};
  EXPECT_EQ(sorted.lines, expected);
}

TEST(Deck, JsonCarriesTheSequenceAndSortKeepsFailuresLast) {
  DeckFolder deck;
  ReadOptions options;
  options.scans = deck.files;
  // The failing scan is put first, so its error object can only come last if the sort moves it
  // there.
  options.scans.insert(options.scans.begin(), deck.folder.File("missing.bmp"));
  options.deck = true;
  options.sort = true;
  options.json = true;
  const BatchRun run = RunReader(options);
  EXPECT_EQ(run.status, kReadBadScan);
  ASSERT_EQ(run.lines.size(), 6u);
  std::vector<nlohmann::json> objects;
  for (const std::string& line : run.lines) objects.push_back(nlohmann::json::parse(line));
  EXPECT_EQ(objects[0]["sequence"]["field"], "DK000010");
  EXPECT_EQ(objects[0]["sequence"]["number"], 10);
  EXPECT_EQ(objects[0]["text"], deck.cards[0].substr(0, 72));
  // The flags are judged in input order, before sorting, so this card keeps its mark although it
  // is now printed in its right place.
  EXPECT_EQ(objects[1]["sequence"]["out_of_order"], true);  // SECOND came after THIRD
  EXPECT_EQ(objects[2]["sequence"]["duplicate"], true);
  EXPECT_EQ(objects[2]["sequence"]["out_of_order"], false);
  EXPECT_EQ(objects[3]["sequence"]["field"], "DK000030");
  EXPECT_EQ(objects[5]["error"], "does Not exist");
}

TEST(Deck, SequenceColumnsElsewhereAndCardsWithoutNumber) {
  TempFolder folder;
  ReadOptions options;
  options.scans = {WriteCard(folder, "a.bmp", "B 2"), WriteCard(folder, "b.bmp", "A 1"),
                   WriteCard(folder, "c.bmp", "NO")};
  options.deck = true;
  options.sort = true;
  // Only column 3 is the sequence field here: it holds 2, 1 and a blank. The card with the blank
  // has no key, so it is reported and sorted after the numbered ones.
  options.sequenceFirst = 3;
  options.sequenceLast = 3;
  const BatchRun run = RunReader(options);
  EXPECT_EQ(run.lines, (std::vector<std::string>{Pad72("A 1"), Pad72("B 2"), Pad72("NO")}));
  EXPECT_NE(run.err.find("c.bmp: card 1: no sequence number in columns 3-3 (\" \")"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace tessaro
