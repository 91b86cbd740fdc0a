// Cards of the 80-column card's outline whose holes lie on another lattice
// (round holes in 40 or 45 columns, another pitch), punched by tessaro-punch
// --look-alike and read by tessaro-read as a user runs it: refused with their
// own message and status 3, no text. A blank 80-column card fits the lattice
// and reads as blanks with status 0.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "punch/punch.h"
#include "reading/messages.h"
#include "testsupport/import_fixture.h"
#include "testsupport/program_folder.h"

namespace tessaro {
namespace {

using testing::ProgramRun;

class LookAlikes : public testing::ProgramFolder {
 protected:
  // Punches one card with the punch's options into picture, then reads it.
  ProgramRun PunchAndRead(const std::string& picture, const std::string& punchArgs,
                          const std::string& readArgs = "") {
    const std::string path = File(picture).string();
    const ProgramRun punched = Run("tessaro-punch", punchArgs + " " + path);
    EXPECT_EQ(punched.status, 0) << punched.err;
    return Run("tessaro-read", readArgs + " " + path);
  }
};

struct LookAlike {
  const char* name;
  const char* picture;
  const char* punchArgs;
};

// Low resolutions where they still show the fault; the looks the import
// meets (two colours, grey with blur and noise, a white ground, JPEG).
const LookAlike kLookAlikes[] = {
    {"Round40", "round40.bmp", "--look-alike round-40 --dpi 100 --text 'HELLO WORLD 1234'"},
    {"Round40OneCharacter", "round40a.png",
     "--look-alike round-40 --dpi 100 --grey --white-ground --text A"},
    // Two round holes a grid placed by the outline puts 0.04 pitch out of
    // line: their shape alone tells them from an 80-column card's holes.
    {"Round40OneCharacterTurned", "round40at.png",
     "--look-alike round-40 --dpi 60 --rotate -3 --grey --blur 0.7 --noise 4 --text A"},
    {"Round90Grey", "round90.png",
     "--look-alike round-90 --dpi 100 --grey --blur 0.8 --noise 4 --text 'CARD OF 90'"},
    {"Round90Turned", "round90t.jpg", "--look-alike round-90 --dpi 150 --rotate 3 --text HELLO"},
    {"Round40Front", "round40f.png", "--look-alike round-40 --dpi 100 --grey --front --text HELLO"},
    {"Pitch70", "pitch70.bmp",
     "--look-alike pitch-70 --dpi 100 --text 'THE QUICK BROWN FOX 0123456789'"},
    {"Pitch70Short", "pitch70s.png", "--look-alike pitch-70 --dpi 100 --grey --text HELLO"},
};

TEST_F(LookAlikes, AreRefusedWithoutText) {
  for (const LookAlike& c : kLookAlikes) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = PunchAndRead(c.picture, c.punchArgs);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string(": ") + kNotEightyColumnMessage), std::string::npos)
        << run.err;
  }
}

TEST_F(LookAlikes, JsonGivesTheRefusalAsAnError) {
  const ProgramRun run = PunchAndRead("round40.png", "--look-alike round-40 --dpi 100 --text AB",
                                      "--json");
  EXPECT_EQ(run.status, 3) << run.err;
  const nlohmann::json got = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(got.is_object()) << run.out;
  EXPECT_EQ(got.value("error", ""), kNotEightyColumnMessage);
  EXPECT_FALSE(got.contains("text"));
}

TEST_F(LookAlikes, TheSameTextOnAnEightyColumnCardReads) {
  const ProgramRun run = PunchAndRead("standard.png", "--dpi 100 --text 'HELLO WORLD 1234'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "HELLO WORLD 1234" + std::string(72 - 16, ' ') + "\n");
}

// Digits in consecutive columns put one hole in each cell of a diagonal: the
// holes fix no grid (the column and row steps trade places along it), and the
// card is read on the grid its outline gives, an 80-column card all the same.
TEST_F(LookAlikes, DigitsDownADiagonalAreAnEightyColumnCard) {
  for (const char* text : {"12345", "0123456789"}) {
    for (const char* dpi : {"100", "300"}) {
      SCOPED_TRACE(std::string(text) + " at " + dpi + " dpi");
      const ProgramRun run =
          PunchAndRead("digits.bmp", std::string("--dpi ") + dpi + " --text " + text);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, text + std::string(72 - std::string(text).size(), ' ') + "\n");
    }
  }
}

TEST_F(LookAlikes, BlankCardReadsAsBlanks) {
  struct Blank {
    const char* punchArgs;
    const char* readArgs;
    size_t columns;
  };
  const Blank blanks[] = {
      {"--dpi 100", "", 72},
      {"--dpi 150 --grey --noise 6 --blur 1 --rotate 2", "--columns 80", 80},
      {"--dpi 100 --grey --white-ground", "", 72},
  };
  for (const Blank& b : blanks) {
    SCOPED_TRACE(b.punchArgs);
    const ProgramRun run =
        PunchAndRead("blank.png", std::string(b.punchArgs) + " --text ''", b.readArgs);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(b.columns, ' ') + "\n");
  }
}

// A page with an 80-column card and a look-alike: the card is read, the
// look-alike refused by its number.
TEST(LookAlikePage, ReadsTheCardAndRefusesTheOther) {
  punch::PageSpec page = punch::DeckPage({"READ ME", "NOT ME"}, 100.0);
  page.cards[1].lattice = *punch::LookAlikeLattice("round-40");
  testing::TempFolder folder;
  const std::string path = folder.File("page.bmp");
  punch::WriteFileBytes(path, punch::PunchPage(page));
  const testing::FileReading r = testing::ReadFile(path);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, "READ ME" + std::string(72 - 7, ' '));
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].second, ScanFailure::NoCard);
  EXPECT_NE(r.failures[0].first.find(std::string(": ") + kNotEightyColumnMessage),
            std::string::npos)
      << r.failures[0].first;
  EXPECT_EQ(r.failures[0].first.rfind("card ", 0), 0u) << r.failures[0].first;
}

}  // namespace
}  // namespace tessaro
