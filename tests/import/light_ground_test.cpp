// End to end: light cards on a light ground, as a scanner's white lid or a
// light box gives them, rendered by the card punch with known text at the
// lowest resolution that showed the holes lost (100 dpi), read back through
// the import and the real pipeline: the text must come out exactly and with
// no doubt. One threshold for the page lost the holes that show the lid a
// few levels lighter than the card (the card read as blank, exit status 0)
// and, under light falling off across the page, left specks of the card
// that put most columns in doubt.
#include <gtest/gtest.h>

#include "punch/scene.h"
#include "reading/messages.h"
#include "testsupport/import_fixture.h"

namespace tessaro {
namespace {

using namespace testing;

struct LightCase {
  const char* name;
  double card, ground, hole;  // tones; hole < 0: the ground's
  double lightLeft;
  bool localHoles;  // the holes are sought by local contrast
};

const LightCase kLightCases[] = {
    {"LidShowsInTheHoles", 226, 240, 231, 1.0, true},
    {"LidInTheHolesUnevenLight", 226, 240, 232, 0.85, true},
    {"ThinCardOnLightBox", 170, 245, -1, 1.0, true},
    // Against a black ground the threshold alone finds the holes.
    {"BlackGround", 205, 45, -1, 0.7, false},
};

class LightGround : public ::testing::TestWithParam<LightCase> {};

TEST_P(LightGround, ReadsExactlyWithoutDoubt) {
  const LightCase& c = GetParam();
  const std::string text = Pad72("0123456789 31415926 27182818 1414 1732 2236 000111222333");
  const punch::PageSpec page = OneCard(text, 100.0);
  punch::SceneLook scene;
  scene.cardTone = c.card;
  scene.groundTone = c.ground;
  scene.holeTone = c.hole;
  scene.lightLeft = c.lightLeft;
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  spec.look.blurPx = 0.6;
  spec.look.noise = 2.0;
  spec.look.seed = 3;
  const punch::CoverageImage outline = punch::RenderCoverage(punch::UnpunchedPage(page));
  TempFolder folder;
  const std::string path = folder.File("card.png");
  punch::WriteFileBytes(path,
                        punch::EncodeScene(punch::RenderCoverage(page), scene, spec, &outline));

  const FileReading r = ReadFile(path);
  ASSERT_TRUE(r.failures.empty()) << r.failures[0].first << "\n" << r.console;
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << r.console;
  EXPECT_FALSE(r.cards[0].Doubtful()) << DoubtReasonsText(r.cards[0]);
  ASSERT_TRUE(r.import.has_value());
  EXPECT_EQ(r.import->report.localHoles, c.localHoles);
}

INSTANTIATE_TEST_SUITE_P(Looks, LightGround, ::testing::ValuesIn(kLightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cream card only 6 levels from the lid: a threshold between them cuts the
// lid's noise into thousands of specks, no cards, which must not pass the
// trace budget and refuse the page. The text comes out right; the card's
// ragged outline may leave the grid's place in doubt (reported).
TEST(LightGroundSpecks, CardSixLevelsFromTheLidIsRead) {
  const std::string text = Pad72("HELLO WORLD 0123456789");
  const punch::PageSpec page = OneCard(text, 100.0);
  punch::SceneLook scene;
  scene.cardTone = 234;
  scene.groundTone = 240;
  for (const uint32_t seed : {7u, 8u}) {
    SCOPED_TRACE(seed);
    punch::PictureSpec spec;
    spec.format = punch::PictureFormat::Png;
    spec.look.grey = true;
    spec.look.blurPx = 0.4;
    spec.look.noise = 2.0;
    spec.look.seed = seed;
    const punch::CoverageImage outline = punch::RenderCoverage(punch::UnpunchedPage(page));
    TempFolder folder;
    const std::string path = folder.File("card.png");
    punch::WriteFileBytes(path,
                          punch::EncodeScene(punch::RenderCoverage(page), scene, spec, &outline));
    const FileReading r = ReadFile(path);
    ASSERT_TRUE(r.failures.empty()) << r.failures[0].first << "\n" << r.console;
    ASSERT_EQ(r.cards.size(), 1u) << r.console;
    EXPECT_EQ(r.cards[0].text, text) << r.console;
  }
}

// Light falling off toward the top left of a cream card under a white lid,
// at 300 dpi: where card and lid lie 10 levels apart the threshold cut the
// card's edge into specks, its outline failed the fit and the card was read
// mirrored ("side not sure"). At 150 dpi the same page read exactly.
TEST(LightGroundEdge, UnevenLightAt300DpiReadsExactly) {
  const std::string text = Pad72("HELLO WORLD 0123456789");
  const punch::PageSpec page = OneCard(text, 300.0);
  punch::SceneLook scene;
  scene.cardTone = 226;
  scene.groundTone = 240;
  scene.lightLeft = 0.8;
  scene.lightTop = 0.9;
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  spec.look.blurPx = 1.2;
  spec.look.noise = 2.0;
  spec.look.seed = 7;
  const punch::CoverageImage outline = punch::RenderCoverage(punch::UnpunchedPage(page));
  TempFolder folder;
  const std::string path = folder.File("card.png");
  punch::WriteFileBytes(path,
                        punch::EncodeScene(punch::RenderCoverage(page), scene, spec, &outline));
  const FileReading r = ReadFile(path);
  ASSERT_TRUE(r.failures.empty()) << r.failures[0].first << "\n" << r.console;
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << r.console;
  EXPECT_FALSE(r.cards[0].Doubtful()) << DoubtReasonsText(r.cards[0]);
}

}  // namespace
}  // namespace tessaro
