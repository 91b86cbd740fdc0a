// Decks round-trip through the programs as a user runs them: a deck file is
// punched into card pictures by tessaro-punch, read back by tessaro-read in
// the same format, and must come out byte for byte; text decks likewise in
// every shipped card code. Also: --code auto, binary cards and the EBCDIC
// refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "reading/code_table.h"
#include "reading/deck_formats.h"
#include "testsupport/program_folder.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::Slurp;

// Low enough to be quick, high enough for every hole of a dense card.
constexpr const char* kDpi = "100";

void Spill(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class Decks : public testing::ProgramFolder {
 protected:
  // Punches the deck file into one picture and reads it back in the format.
  ProgramRun PunchAndRead(const std::string& deck, const std::string& punchArgs,
                          const std::string& readArgs, bool front) {
    const fs::path picture = File("deck.bmp");
    const std::string side = front ? " --front" : "";
    const ProgramRun punched = Run("tessaro-punch", picture.string() + " --dpi " + kDpi + side +
                                                        " --deck " + deck + " " + punchArgs);
    EXPECT_EQ(punched.status, 0) << punched.err;
    return Run("tessaro-read", readArgs + (front ? " --side front " : " ") + picture.string());
  }

};

// Cards with every row punched somewhere and patterns no text code has: a
// fixed pseudo-random fill (about a third of the cells), an object card's
// 12-2-9 in column 1, and a column with all twelve rows.
std::vector<CardPunches> BinaryCards() {
  std::vector<CardPunches> cards(3);
  uint32_t state = 12345;
  for (CardPunches& card : cards) {
    for (ColumnPunches& column : card) {
      state = state * 1103515245u + 12345u;
      const uint32_t bits = state >> 8;
      column = static_cast<ColumnPunches>(bits & (bits >> 12) & 0xFFF);
    }
  }
  cards[0][0] = 0x881;
  cards[1][40] = 0xFFF;
  cards[2][0] = 0x005;  // 7-9: a 7090 binary card
  return cards;
}

// Every EBCDIC byte once, byte b on card b % 4 (the rest blank). Spread so:
// a card of nothing but control codes decodes better half-turned in the 029
// code, and the code outvotes the cut corner (reading/orientation.h).
std::vector<CardPunches> EbcdicCards() {
  std::vector<CardPunches> cards(4);
  for (CardPunches& card : cards) card.fill(PunchesOfEbcdic(0x40));
  for (int b = 0; b < 256; ++b) cards[b % 4][b / 4] = PunchesOfEbcdic(static_cast<uint8_t>(b));
  return cards;
}

std::string Encode(DeckFormat format, const std::vector<CardPunches>& cards) {
  std::string bytes = DeckHeader(format);
  for (const CardPunches& card : cards) bytes += EncodeCard(format, card);
  return bytes;
}

TEST_F(Decks, EveryFormatRoundTripsFrontAndBack) {
  for (const std::string_view name : kDeckFormatNames) {
    const DeckFormat format = *DeckFormatNamed(name);
    const std::string deck =
        Encode(format, format == DeckFormat::Ebcdic ? EbcdicCards() : BinaryCards());
    const fs::path file = File("deck." + std::string(name));
    Spill(file, deck);
    for (const bool front : {false, true}) {
      SCOPED_TRACE(std::string(name) + (front ? " front" : " back"));
      const ProgramRun run = PunchAndRead(file.string(), "--deck-format " + std::string(name),
                                          "--format " + std::string(name), front);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(run.out == deck) << "the deck read back differs (" << run.out.size() << " of "
                                   << deck.size() << " bytes)\n"
                                   << run.err;
    }
  }
}

// A line of every character of the table (the space first, so the line is
// its characters 2..62, with blanks between groups to spread the holes).
std::string AllCharacters(const std::string& table) {
  const CodeTableFile file = ReadCodeTableFile(table);
  EXPECT_TRUE(file.load) << table;
  std::string line;
  for (size_t e = 2; e < file.entries.size(); ++e)
    if (file.entries[e][0] != ' ') line += file.entries[e][0];
  return line;
}

TEST_F(Decks, TextInEveryShippedCodeRoundTrips) {
  const std::string share = std::string(TESSARO_BINARY_DIR) + "/share/tessaro/";
  const std::pair<const char*, const char*> codes[] = {{"029", "ibmkaart.tex"},
                                                       {"026-commercial", "ibm026-commercial.tex"},
                                                       {"026-fortran", "ibm026-fortran.tex"},
                                                       {"1401", "ibm1401-simh.tex"}};
  for (const auto& [code, table] : codes) {
    const std::string all = AllCharacters(share + table);
    const std::string deck = all.substr(0, 40) + "\n" + all.substr(40) + "\n";
    Spill(File("deck.txt"), deck);
    for (const bool front : {false, true}) {
      SCOPED_TRACE(std::string(code) + (front ? " front" : " back"));
      const ProgramRun run = PunchAndRead(File("deck.txt").string(), std::string("--code ") + code,
                                          std::string("--columns 80 --code ") + code, front);
      EXPECT_EQ(run.status, 0) << run.err;
      std::string expected;
      for (const std::string& line : {all.substr(0, 40), all.substr(40)}) {
        std::string card = line;
        card.resize(80, ' ');
        expected += card + "\n";
      }
      EXPECT_EQ(run.out, expected) << run.err;
    }
  }
}

TEST_F(Decks, AutoCodeTellsTheKeypunchOrSaysItCannot) {
  struct Case {
    const char* name;
    const char* punchCode;
    std::vector<std::string> lines;
    const char* chosen;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"fortran on a 026",
       "026-fortran",
       {"      DIMENSION A(10), B(10)", "      X = (A(I)+B(I))*2.0", "      WRITE(6,10) X"},
       "026-fortran",
       0,
       "balanced parentheses"},
      {"fortran on a 029",
       "029",
       {"      DIMENSION A(10), B(10)", "      X = (A(I)+B(I))*2.0", "      WRITE(6,10) X"},
       "029",
       0,
       "code 029"},
      {"letters and digits only", "029", {"HELLO WORLD 1234"}, "029", 0, "code 029"},
      {"no cue between differing readings", "029", {"ITEM #12 AT 3"}, "029", 1, "cannot tell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string deck;
    for (const std::string& line : c.lines) deck += line + "\n";
    Spill(File("deck.txt"), deck);
    const fs::path summary = File("summary.json");
    const ProgramRun run =
        PunchAndRead(File("deck.txt").string(), std::string("--code ") + c.punchCode,
                     "--code auto --summary " + summary.string(), false);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    const nlohmann::json s = nlohmann::json::parse(Slurp(summary), nullptr, false);
    ASSERT_TRUE(s.is_object()) << Slurp(summary);
    EXPECT_EQ(s["code"]["name"], c.chosen);
    EXPECT_EQ(s["cards"], c.lines.size());
    EXPECT_EQ(s["scans"], 1);
    EXPECT_EQ(s["exit_status"], c.status);
    EXPECT_EQ(s["exact"], c.lines.size());  // the tie is the run's doubt, not a card's
    EXPECT_EQ(s["code"]["unknown_columns"].size(), 4u);
    // The text is read in the chosen code.
    if (c.status == 0) {
      std::string expected;
      for (std::string line : c.lines) {
        line.resize(72, ' ');
        expected += line + "\n";
      }
      EXPECT_EQ(run.out, expected);
    }
  }
}

TEST_F(Decks, BinaryCardsAreNoDoubtAndEbcdicRefusesWhatItCannotHold) {
  Spill(File("deck.cbn"), Encode(DeckFormat::Cbn, BinaryCards()));
  const ProgramRun json =
      PunchAndRead(File("deck.cbn").string(), "--deck-format cbn", "--format json", false);
  EXPECT_EQ(json.status, 0) << json.err;
  std::istringstream lines(json.out);
  int cards = 0;
  for (std::string line; std::getline(lines, line); ++cards) {
    const nlohmann::json card = nlohmann::json::parse(line);
    EXPECT_EQ(card["kind"], "binary") << line;
    EXPECT_TRUE(card["doubtful_columns"].empty()) << line;
    EXPECT_EQ(card["picture_sha256"].get<std::string>().size(), 64u);
    EXPECT_EQ(card["code"]["name"], "029");
    EXPECT_EQ(card["code"]["sha256"].get<std::string>().size(), 64u);
    EXPECT_TRUE(card["program"]["version"].is_string());
  }
  EXPECT_EQ(cards, 3);
  // Text output shows a binary card's punches as the picture of its cells.
  const ProgramRun text = Run("tessaro-read", File("deck.bmp").string());
  EXPECT_EQ(text.status, 0) << text.err;
  // Per card: its line, 12 rows of cells and a blank line.
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 3 * 14) << text.out;
  // A card of EBCDIC letters but for column 41 (every row punched), and a
  // card of letters only: the first is named and left out, the second written.
  std::vector<CardPunches> letters(2);
  letters[0].fill(PunchesOfEbcdic(0xC1));
  letters[1].fill(PunchesOfEbcdic(0xE9));
  letters[0][40] = 0xFFF;
  Spill(File("deck.cr11"), Encode(DeckFormat::Cr11, letters));
  const ProgramRun ebcdic =
      PunchAndRead(File("deck.cr11").string(), "--deck-format cr11", "--format ebcdic", false);
  EXPECT_EQ(ebcdic.status, 1);
  EXPECT_NE(ebcdic.err.find(": column 41: punches 12-11-0-1-2-3-4-5-6-7-8-9 have no EBCDIC"),
            std::string::npos)
      << ebcdic.err;
  EXPECT_NE(ebcdic.err.find("--format cr11"), std::string::npos);
  EXPECT_EQ(ebcdic.out, std::string(80, '\xE9'));
}

}  // namespace
}  // namespace tessaro
