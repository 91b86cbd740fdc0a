// The card-seeking steps on small pictures made by hand (three-level Otsu,
// what counts as card-shaped, a TIFF's pages, the corners of a card seen at a
// slant), --polarity, and what the JSON says of pages and candidates.
#include "reading/import/card_seeking.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/read_front.h"
#include "reading/import/perspective.h"
#include "testsupport/import_fixture.h"
#include "testsupport/no_card_pictures.h"
#include "testsupport/scenes.h"

namespace tessaro {
namespace {

using namespace import;
using namespace testing;

TEST(ThreeLevelOtsu, SplitsThreePeaksInTheirValleys) {
  std::array<int64_t, 256> h{};
  h[40] = 500;    // ink
  h[200] = 3000;  // card
  h[250] = 4000;  // lid
  const auto [low, high] = OtsuThreeLevels(h);
  EXPECT_GE(low, 40);
  EXPECT_LT(low, 200);
  EXPECT_GE(high, 200);
  EXPECT_LT(high, 250);
}

BinaryPicture Rectangle(int32_t w, int32_t h, int32_t rw, int32_t rh, bool hollow = false) {
  BinaryPicture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 0)};
  for (int32_t y = 10; y < 10 + rh; ++y)
    for (int32_t x = 10; x < 10 + rw; ++x) {
      const bool edge = x < 14 || y < 14 || x >= 6 + rw || y >= 6 + rh;
      p.white[static_cast<size_t>(y) * w + x] = hollow ? edge : 1;
    }
  return p;
}

TEST(CardShape, TakesTheCardsProportionsAndSolidityOnly) {
  struct Case {
    const char* name;
    int32_t rw, rh;
    bool hollow;
    int32_t cards;
  };
  const Case cases[] = {
      {"card 187 x 83", 374, 166, false, 1}, {"square", 250, 250, false, 0},
      {"long bar", 500, 60, false, 0},       {"frame of a card's shape", 374, 166, true, 0},
      {"too small", 60, 27, false, 0},
  };
  for (const Case& c : cases) {
    const RegionSurvey s = SurveyRegions(Rectangle(600, 300, c.rw, c.rh, c.hollow), 3000.0);
    EXPECT_EQ(s.cards, c.cards) << c.name;
  }
  // Fitting the file's resolution: the card's pixels against its area there.
  const BinaryPicture card = Rectangle(600, 300, 374, 166);
  EXPECT_EQ(SurveyRegions(card, 3000.0, 374.0 * 166.0).fitting, 1);
  EXPECT_EQ(SurveyRegions(card, 3000.0, 2.0 * 374.0 * 166.0).fitting, 0);
  EXPECT_EQ(SurveyRegions(card, 3000.0, 0.0).fitting, 0);
}

// The survey of a bitmap labels its runs as it finds them; it must give what
// the runs labelled afterwards give: a card, regions joined only rows later
// (a U, a comb), corner contacts, and speckle round them; so must the survey
// of both colours in one pass, for the picture and for its complement.
TEST(CardShape, BitmapSurveyIsTheRunsSurvey) {
  BinaryPicture p = Rectangle(600, 300, 374, 166);
  uint32_t seed = 7;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (size_t i = 0; i < p.white.size(); ++i)
    if ((next() >> 16) % 10 == 0) p.white[i] ^= 1;  // a tenth of the pixels flipped
  for (int32_t y = 200; y < 290; ++y)
    for (int32_t x = 400; x < 590; ++x)  // a comb whose teeth meet at its foot
      p.white[static_cast<size_t>(y) * 600 + x] = y > 280 || x % 6 == 0;
  for (int32_t k = 0; k < 8; ++k) p.white[static_cast<size_t>(k) * 600 + 500 + k] = 1;  // diagonal
  BinaryPicture complement = p;
  for (uint8_t& white : complement.white) white ^= 1;
  const auto same = [](const RegionSurvey& a, const RegionSurvey& b) {
    return a.cards == b.cards && a.fitting == b.fitting && a.cardPixels == b.cardPixels &&
           a.largestCard == b.largestCard && a.largestCardX == b.largestCardX &&
           a.largestCardY == b.largestCardY;
  };
  for (const double minimum : {1.0, 50.0, 3000.0}) {
    const RegionSurvey a = SurveyRegions(BitmapOf(p), minimum, 374.0 * 166.0 * 0.8);
    const RegionSurvey b = SurveyRegions(p, minimum, 374.0 * 166.0 * 0.8);
    // Both colours in one pass: the white regions and the complement's.
    const auto [white, black] = SurveyBothColours(BitmapOf(p), minimum, 374.0 * 166.0 * 0.8);
    EXPECT_TRUE(same(white, b)) << minimum;
    EXPECT_TRUE(same(black, SurveyRegions(complement, minimum, 374.0 * 166.0 * 0.8))) << minimum;
    EXPECT_EQ(a.cards, b.cards) << minimum;
    EXPECT_EQ(a.fitting, b.fitting) << minimum;
    EXPECT_EQ(a.cardPixels, b.cardPixels) << minimum;
    EXPECT_EQ(a.largestCard, b.largestCard) << minimum;
    EXPECT_EQ(a.largestCardX, b.largestCardX) << minimum;
    EXPECT_EQ(a.largestCardY, b.largestCardY) << minimum;
    EXPECT_GE(b.cards, 1) << minimum;  // the speckled card is still one
  }
}

// A candidate's bitmap is written 64 tones at a time: it must be the
// picture thresholded pixel by pixel, at every threshold and polarity,
// whatever the width.
TEST(CardShape, CandidateBitmapIsThePictureThresholded) {
  for (const int32_t width : {1, 63, 64, 65, 200}) {
    GreyPicture grey;
    grey.width = width;
    grey.height = 3;
    for (int32_t i = 0; i < width * 3; ++i) grey.tone.push_back(static_cast<uint8_t>(i * 37 % 256));
    for (const int32_t threshold : {0, 1, 127, 254, 255}) {
      for (const bool inverted : {false, true}) {
        ThresholdCandidate c;
        c.threshold = threshold;
        c.inverted = inverted;
        EXPECT_TRUE(BitmapOfCandidate(grey, c) == BitmapOf(BinarizeCandidate(grey, c)))
            << width << " " << threshold << " " << inverted;
      }
    }
  }
}

// The ground's sides are counted a stretch of equal whole limits at a time:
// they must be the pixels compared one by one with the plane, for grounds
// flat, rising, falling and steep (a limit changing every few pixels),
// limits that fall on whole tones, and limits beyond either end of the tones.
TEST(Ground, SidesCountedByStretchesAreThePixelsCountedOneByOne) {
  struct Plane {
    double a, b, c, margin;
  };
  const Plane planes[] = {
      {100.0, 0.0, 0.0, 8.0},   {100.0, 30.0, -12.0, 8.0}, {180.0, -45.5, 20.25, 9.5},
      {128.0, 700.0, 3.0, 8.0}, {-40.0, 10.0, 0.0, 8.0},   {300.0, -20.0, 0.0, 8.0},
      {127.5, 0.5, 0.5, 0.5},   {0.0, 255.0, 255.0, 0.0},
  };
  uint32_t seed = 11;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (const int32_t width : {1, 2, 63, 130, 257}) {
    GreyPicture grey;
    grey.width = width;
    grey.height = 9;
    for (int32_t i = 0; i < width * grey.height; ++i)
      grey.tone.push_back(static_cast<uint8_t>((next() >> 16) % 256));
    for (const Plane& p : planes) {
      GroundTone g;
      g.a = p.a;
      g.b = p.b;
      g.c = p.c;
      g.margin = p.margin;
      int64_t above = 0, below = 0;
      for (int32_t y = 0; y < grey.height; ++y)
        for (int32_t x = 0; x < width; ++x) {
          const double ground = g.At(width > 1 ? x / (width - 1.0) : 0.0, y / (grey.height - 1.0));
          const double t = grey.tone[static_cast<size_t>(y) * width + x];
          above += t > ground + g.margin;
          below += t < ground - g.margin;
        }
      const GroundSides sides = CountGroundSides(grey, g);
      EXPECT_EQ(sides.above, above) << width << " " << p.a << " " << p.b;
      EXPECT_EQ(sides.below, below) << width << " " << p.a << " " << p.b;
    }
  }
}

TEST(Pages, CountedInTheTiffsDirectoryChain) {
  TempFolder folder;
  const std::string path = folder.File("three.tif");
  const punch::CoverageImage page = HandMadeCoverage(40, 30, 150.0, &AllWhite);
  punch::PictureSpec spec;
  spec.look.grey = true;
  punch::WriteMultipageTiff(path, {page, page, page}, spec);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(PageCount(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})), 3);
  spec.format = punch::PictureFormat::Png;
  EXPECT_EQ(PageCount(punch::EncodePicture(page, spec)), 1);
  // A chain that points back at itself counts its pages once.
  std::vector<uint8_t> loop = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0};
  EXPECT_EQ(PageCount(loop), 1);
  EXPECT_EQ(PageCount({'I', 'I', 42, 0, 200, 0, 0, 0}), 1);  // the directory beyond the end
}

TEST(Perspective, CornersOfATrapezoidAndItsSkew) {
  // A card 400 x 178 seen with its top edge shorter: 360 at the top.
  const int32_t w = 500, h = 260;
  BinaryPicture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 0)};
  for (int32_t y = 40; y < 218; ++y) {
    const double t = (y - 40) / 178.0;
    const double half = 180.0 + 20.0 * t;
    for (int32_t x = 0; x < w; ++x)
      if (std::abs(x + 0.5 - 250.0) < half) p.white[static_cast<size_t>(y) * w + x] = 1;
  }
  const auto corners = CardCorners(p);
  ASSERT_TRUE(corners.has_value());
  // Clockwise from a long edge: the top or the bottom one.
  const double top =
      std::hypot((*corners)[1].x - (*corners)[0].x, (*corners)[1].y - (*corners)[0].y);
  EXPECT_TRUE(std::abs(top - 360.0) < 3.0 || std::abs(top - 400.0) < 3.0) << top;
  EXPECT_NEAR(Skew(*corners), 0.1, 0.01);
  // A rectangle is a parallelogram.
  const auto straight = CardCorners(Rectangle(600, 300, 374, 166));
  ASSERT_TRUE(straight.has_value());
  EXPECT_LT(Skew(*straight), kParallelogramTolerance);
}

// A card framed in thin white: the border votes for inverting, the cards
// against it; --polarity settles it either way.
TEST(Polarity, OptionOverridesTheVoteAndTheCards) {
  TempFolder folder;
  const std::string path = folder.File("framed.png");
  const std::string text = AllCharactersLine();
  WriteScene("white-frame", path, {text}, 150.0);
  struct Case {
    Polarity polarity;
    bool reads;
    const char* source;
  };
  for (const Case& c :
       {Case{Polarity::Auto, true, "cards"}, Case{Polarity::AsIs, true, "--polarity"},
        Case{Polarity::Invert, false, "--polarity"}}) {
    ScanReadOptions options;
    options.import.polarity = c.polarity;
    const FileReading r = ReadFile(path, options);
    ASSERT_TRUE(r.import.has_value());
    EXPECT_EQ(r.import->report.polaritySource, c.source) << PolarityName(c.polarity);
    if (c.reads) {
      EXPECT_EQ(r.Texts(), std::vector<std::string>{text}) << r.console;
      EXPECT_FALSE(r.import->report.inverted);
    } else {
      EXPECT_TRUE(r.import->report.inverted);
      EXPECT_TRUE(r.cards.empty() || r.Texts() != std::vector<std::string>{text});
    }
  }
}

TEST(ReaderFront, JsonGivesEveryPageAndTheCandidates) {
  TempFolder folder;
  const std::vector<std::string> texts = {AllCharactersLine(), Pad72("      SECOND PAGE")};
  const std::string path = folder.File("batch.tif");
  WriteScene("two-page-tiff", path, texts, 150.0);
  ReadOptions options;
  options.scans = {path};
  options.json = true;
  options.codeTable = CodeTablePath();
  std::ostringstream out, err;
  EXPECT_EQ(ReadScans(options, out, err), kReadOk) << err.str();
  std::istringstream lines(out.str());
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(objects.size(), 2u);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(objects[p]["text"], texts[p]);
    const nlohmann::json& im = objects[p]["import"];
    EXPECT_EQ(im["page"], p + 1);
    EXPECT_EQ(im["pages"], 2);
    EXPECT_EQ(im["threshold_source"], "otsu");
    EXPECT_EQ(im["card_shaped"], true);
    EXPECT_EQ(im["straightened"], false);
    ASSERT_TRUE(im["threshold_candidates"].is_array());
    EXPECT_EQ(im["threshold_candidates"][0]["name"], "otsu");
    EXPECT_EQ(im["threshold_candidates"][0]["cards"], 1);
    EXPECT_FALSE(im["threshold_reason"].get<std::string>().empty());
  }
}

}  // namespace
}  // namespace tessaro
