// Rendering geometry: where holes land, their size in pixels after the
// half-coverage threshold, the card's area, the edge coverage, the front as
// the mirror of the back, the turning sense, and dust.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "bmp_view.h"
#include "card_geometry_fixture.h"
#include "punch/punch.h"

namespace tessaro::punch {
namespace {

using testing::BmpView;
using testing::HoleCentre;
using testing::kCardH;
using testing::kCardW;
using testing::OneCard;

// 80 columns going through the whole table, so that every row is punched
// in many columns at many sub-pixel offsets.
std::string FullText() {
  const std::string& chars = CodeTableCharacters();
  std::string text;
  for (int k = 0; k < 80; ++k) text += chars[(k * 7 + 1) % chars.size()];
  return text;
}

ColumnCode CodeOf(char c) {
  const std::optional<ColumnCode> code = CardCode(c);
  if (!code.has_value()) throw std::logic_error(std::string("no code for ") + c);
  return code.value();
}

int PunchCount(const std::string& text) {
  int n = 0;
  for (char c : text) {
    const ColumnCode code = CodeOf(c);
    for (bool p : code) n += p ? 1 : 0;
  }
  return n;
}

bool WhiteAt(const BmpView& bmp, testing::PagePoint p) {
  return bmp.White(static_cast<int32_t>(std::floor(p.x)), static_cast<int32_t>(std::floor(p.y)));
}

TEST(Render, Column1Row12OfTheBackIsAtTheUpperRight) {
  for (double dpi : {150.0, 300.0}) {
    SCOPED_TRACE(dpi);
    const BmpView punched(PunchPage(OneCard("&", dpi)));
    const BmpView blank(PunchPage(OneCard("", dpi)));
    const testing::PagePoint hole = HoleCentre(1, 0, dpi);
    EXPECT_FALSE(WhiteAt(punched, hole));
    EXPECT_TRUE(WhiteAt(blank, hole));
    // Right of the card's centre near its right edge, above the centre near its top.
    const double cx = punched.width / 2.0, cy = punched.height / 2.0;
    EXPECT_NEAR(hole.x - cx, (kCardW / 2 - 0.251) * dpi, 1.0);
    EXPECT_NEAR(cy - hole.y, (kCardH / 2 - 0.25) * dpi, 1.0);
    // The front shows it at the upper left; the back's spot is card there.
    const BmpView front(PunchPage(OneCard("&", dpi, true)));
    EXPECT_TRUE(WhiteAt(front, hole));
    EXPECT_FALSE(WhiteAt(front, HoleCentre(1, 0, dpi, true)));
    EXPECT_LT(HoleCentre(1, 0, dpi, true).x, cx);
  }
}

TEST(Render, TurnsClockwiseOnTheScreen) {
  // Column 1 row 12 and column 80 row 9 (opposite corners of the grid), and
  // column 30 row 2 near the middle, whose spot when turned the other way
  // still lies on unpunched card.
  std::string text = "&" + std::string(78, ' ') + "9";
  text[29] = '2';
  const double dpi = 150, pageH = 10;  // a square page holds the card at any angle
  for (double deg : {10.0, -10.0, 90.0}) {
    for (bool front : {false, true}) {
      SCOPED_TRACE(::testing::Message() << deg << (front ? " front" : " back"));
      const BmpView bmp(PunchPage(OneCard(text, dpi, front, deg, pageH)));
      EXPECT_FALSE(WhiteAt(bmp, HoleCentre(1, 0, dpi, front, deg, pageH)));
      EXPECT_FALSE(WhiteAt(bmp, HoleCentre(80, 11, dpi, front, deg, pageH)));
      EXPECT_FALSE(WhiteAt(bmp, HoleCentre(30, 4, dpi, front, deg, pageH)));
      EXPECT_TRUE(WhiteAt(bmp, HoleCentre(30, 4, dpi, front, -deg, pageH)));
    }
  }
  // Clockwise with y down: the column-1 end (right on the back) goes down.
  EXPECT_GT(HoleCentre(1, 0, dpi, false, 10).y, HoleCentre(1, 0, dpi, false, 0).y + 50);
}

TEST(Render, WhiteAreaIsTheCardLessItsHoles) {
  const double cut = 0.5 * 0.25 * 0.43;
  const double hole = 0.055 * 0.125;
  for (double dpi : {150.0, 300.0}) {
    for (const std::string& text : {std::string(), FullText()}) {
      for (double deg : {0.0, 7.0}) {
        SCOPED_TRACE(::testing::Message()
                     << dpi << " dpi, " << text.size() << " chars, " << deg << " deg");
        const BmpView bmp(PunchPage(OneCard(text, dpi, false, deg)));
        const double expected = (kCardW * kCardH - cut - PunchCount(text) * hole) * dpi * dpi;
        EXPECT_NEAR(static_cast<double>(bmp.CountWhite()), expected, 0.002 * expected);
      }
    }
  }
}

TEST(Render, EdgePixelsCarryTheCoveredFraction) {
  // At 150 dpi on the 10 x 5 inch page the unturned card's top edge lies at
  // y = 375 - 243.75 = 131.25 and its left edge (back: the column-80 side,
  // without the cut) at x = 750 - 553.125 = 196.875.
  const CoverageImage image = RenderCoverage(OneCard("", 150));
  auto at = [&](int x, int y) { return image.coverage[static_cast<size_t>(y) * image.width + x]; };
  for (int x : {400, 750, 1000}) {
    EXPECT_EQ(at(x, 130), 0.0f);
    EXPECT_FLOAT_EQ(at(x, 131), 0.75f);
    EXPECT_EQ(at(x, 132), 1.0f);
  }
  for (int y : {200, 375, 500}) {
    EXPECT_EQ(at(195, y), 0.0f);
    EXPECT_FLOAT_EQ(at(196, y), 0.125f);
    EXPECT_EQ(at(197, y), 1.0f);
  }
  for (float c : image.coverage) ASSERT_TRUE(c >= 0.0f && c <= 1.0f);
}

TEST(Render, HoleEdgePixelsCarryTheCoveredFraction) {
  // Column 1 row 12 of the back at 150 dpi: the pixels that the hole's left
  // and top edges cross hold the card to the left of / above the edge, in
  // eighths (8 x 8 samples a pixel).
  const double dpi = 150;
  const CoverageImage image = RenderCoverage(OneCard("&", dpi));
  auto at = [&](int x, int y) { return image.coverage[static_cast<size_t>(y) * image.width + x]; };
  auto eighthsBefore = [](double edge) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += std::floor(edge) + (i + 0.5) / 8 < edge ? 1 : 0;
    return n / 8.0f;
  };
  const testing::PagePoint c = HoleCentre(1, 0, dpi);
  const double left = c.x - 0.0275 * dpi, top = c.y - 0.0625 * dpi;
  const int cx = static_cast<int>(std::floor(c.x)), cy = static_cast<int>(std::floor(c.y));
  EXPECT_EQ(at(cx, cy), 0.0f);
  EXPECT_FLOAT_EQ(at(static_cast<int>(std::floor(left)), cy), eighthsBefore(left));
  EXPECT_FLOAT_EQ(at(cx, static_cast<int>(std::floor(top))), eighthsBefore(top));
  EXPECT_EQ(at(static_cast<int>(std::floor(left)) - 1, cy), 1.0f);
}

TEST(Render, CornerCutIsQuarterInchAlongTopAndPoint43DownTheSide) {
  // Probe just inside the top and the outer side edge, near the cut, on the
  // back (cut at the upper right) and the front (upper left).
  const double dpi = 300, inset = 0.02;
  for (bool front : {false, true}) {
    SCOPED_TRACE(front ? "front" : "back");
    const CoverageImage image = RenderCoverage(OneCard("", dpi, front));
    auto cardAt = [&](double fromSide,
                      double fromTop) {  // inches from the cut corner's side and the top
      const double xIn = front ? testing::kPageWIn / 2 - kCardW / 2 + fromSide
                               : testing::kPageWIn / 2 + kCardW / 2 - fromSide;
      const double yIn = testing::kPageHIn / 2 - kCardH / 2 + fromTop;
      return image.coverage[static_cast<size_t>(yIn * dpi) * image.width +
                            static_cast<size_t>(xIn * dpi)] >= 0.5f;
    };
    EXPECT_FALSE(cardAt(0.23, inset));  // cut ends 0.25 from the corner along the top
    EXPECT_TRUE(cardAt(0.27, inset));
    EXPECT_FALSE(cardAt(inset, 0.39));  // and 0.43 down the side
    EXPECT_TRUE(cardAt(inset, 0.43));
    EXPECT_TRUE(cardAt(kCardW - inset, inset));  // the other top corner is square
  }
}

// Length of the run of black pixels through (x, y) along one axis.
int BlackRun(const BmpView& bmp, int x, int y, int dx, int dy) {
  if (bmp.White(x, y)) return 0;
  int n = 1;
  for (int s : {-1, 1}) {
    for (int i = 1; i < 200 && !bmp.White(x + s * i * dx, y + s * i * dy); ++i) ++n;
  }
  return n;
}

TEST(Render, HolesMeasureTheirSizeInPixels) {
  const struct {
    double dpi, sx, sy;
  } cases[] = {{150, 1, 1}, {300, 1, 1}, {200, 1, 1}, {300, 1.2, 0.8}};
  const std::string text = FullText();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dpi << " dpi, scale " << c.sx << "," << c.sy);
    PageSpec page = OneCard(text, c.dpi);
    page.holeScaleX = c.sx;
    page.holeScaleY = c.sy;
    const BmpView bmp(PunchPage(page));
    const double w = 0.055 * c.sx * c.dpi, h = 0.125 * c.sy * c.dpi;
    double sumW = 0;
    int holes = 0;
    for (int k = 1; k <= 80; ++k) {
      const ColumnCode code = CodeOf(text[k - 1]);
      for (int r = 0; r < 12; ++r) {
        if (!code[r]) continue;
        const testing::PagePoint p = HoleCentre(k, r, c.dpi);
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        const int runW = BlackRun(bmp, x, y, 1, 0), runH = BlackRun(bmp, x, y, 0, 1);
        EXPECT_NEAR(runW, w, 1.0) << "column " << k << " row index " << r;
        EXPECT_NEAR(runH, h, 1.0) << "column " << k << " row index " << r;
        sumW += runW;
        ++holes;
      }
    }
    ASSERT_GT(holes, 100);
    // Column centres fall at many sub-pixel offsets: on average the widths
    // are unbiased by the threshold. (Rows of an unturned card share one
    // offset, so their heights are all rounded the same way.)
    EXPECT_NEAR(sumW / holes, w, 0.25);
  }
}

TEST(Render, FrontIsTheMirrorOfTheBack) {
  // The page centre is the card centre, so pixel x mirrors to width-1-x. A
  // card turned clockwise mirrors to one turned counter-clockwise. Pixels
  // may differ only where the coverage sits on the threshold.
  const std::string text = "1A-/ Z.9&" + std::string(60, ' ') + "QX3";
  for (double deg : {0.0, 3.0}) {
    SCOPED_TRACE(deg);
    const CoverageImage back = RenderCoverage(OneCard(text, 150, false, deg));
    const CoverageImage front = RenderCoverage(OneCard(text, 150, true, -deg));
    ASSERT_EQ(back.width, front.width);
    const BmpView b(EncodeBmp(back)), f(EncodeBmp(front));
    int differing = 0;
    for (int32_t y = 0; y < back.height; ++y) {
      for (int32_t x = 0; x < back.width; ++x) {
        if (b.White(x, y) == f.White(back.width - 1 - x, y)) continue;
        const float c = back.coverage[static_cast<size_t>(y) * back.width + x];
        EXPECT_NEAR(c, 0.5f, 0.02f) << x << "," << y;
        ++differing;
      }
    }
    EXPECT_LE(differing, 10);
  }
}

TEST(Render, DustIsWhiteOnTheGroundAndBlackOnCards) {
  // A page without cards, and a page lying wholly inside a blank card.
  const double dpi = 300;
  const double speckArea = 0.5 * 0.055 * 0.125 * dpi * dpi;
  for (bool onCard : {false, true}) {
    SCOPED_TRACE(onCard ? "on a card" : "on the ground");
    PageSpec page = OneCard("", dpi);
    page.widthMm = 150;
    page.heightMm = 60;
    page.cards[0].centreXmm = 75;
    page.cards[0].centreYmm = 30;
    if (!onCard) page.cards.clear();
    const BmpView clean(PunchPage(page));
    page.dust = {30, 0.5};
    page.seed = 11;
    const BmpView dusty(PunchPage(page));
    int64_t changed = 0;
    for (int32_t y = 0; y < clean.height; ++y) {
      for (int32_t x = 0; x < clean.width; ++x) {
        if (clean.White(x, y) == dusty.White(x, y)) continue;
        ++changed;
        EXPECT_EQ(dusty.White(x, y), !onCard);
      }
    }
    EXPECT_GT(changed, 0.75 * 30 * speckArea);
    EXPECT_LT(changed, 1.05 * 30 * speckArea);
  }
}

TEST(Render, DustPlacementGivesUpAndCountsWhatItPlaced) {
  PageSpec page = OneCard("A", 50);
  // Specks larger than the card kept clear of every edge find no clear
  // place: placing gives up after its tries instead of trying on.
  page.dust = {1000, 5000.0, /*clearOfEdges=*/true};
  EXPECT_EQ(RenderCoverage(page).dustPlaced, 0);
  // Without the clearance every speck is placed, and a heavy dusting of
  // many small specks renders at once.
  page.dust = {3000, 0.05, false};
  EXPECT_EQ(RenderCoverage(page).dustPlaced, 3000);
  page.dust.count = 0;
  EXPECT_EQ(RenderCoverage(page).dustPlaced, 0);
}

TEST(Render, CardFarOffThePageLeavesItBlack) {
  for (double where : {-1e300, 1e300, 5000.0}) {
    PageSpec page = OneCard("A", 50);
    page.cards[0].centreXmm = where;
    const CoverageImage image = RenderCoverage(page);
    for (float c : image.coverage) ASSERT_EQ(c, 0.0f) << where;
  }
}

TEST(Render, SameSeedSameBytes) {
  PageSpec page = OneCard(FullText(), 150, false, 2.5);
  page.dust = {40, 0.3};
  page.seed = 1234;
  const std::vector<uint8_t> first = PunchPage(page);
  EXPECT_EQ(first, PunchPage(page));
  page.seed = 1235;
  EXPECT_NE(first, PunchPage(page));
}

TEST(Render, RejectsWhatCannotBeRendered) {
  const struct {
    const char* name;
    void (*spoil)(PageSpec&);
    const char* message;  // part of the error text
  } cases[] = {
      {"81 characters", [](PageSpec& p) { p.cards[0].text = std::string(81, 'A'); },
       "81 characters"},
      {"lower case", [](PageSpec& p) { p.cards[0].text = "ABc"; }, "'c' (column 3)"},
      {"control character", [](PageSpec& p) { p.cards[0].text = "A\tB"; }, "\\x09 (column 2)"},
      {"zero dpi", [](PageSpec& p) { p.dpi = 0; }, "resolution"},
      {"NaN dpi", [](PageSpec& p) { p.dpi = std::nan(""); }, "resolution"},
      {"negative width", [](PageSpec& p) { p.widthMm = -1; }, "page"},
      {"zero hole scale", [](PageSpec& p) { p.holeScaleY = 0; }, "hole scale"},
      {"negative dust", [](PageSpec& p) { p.dust.count = -1; }, "dust"},
      {"NaN speck size", [](PageSpec& p) { p.dust.areaOfHole = std::nan(""); }, "speck"},
      {"infinite rotation", [](PageSpec& p) { p.cards[0].rotationDeg = INFINITY; }, "rotation"},
      {"huge page", [](PageSpec& p) { p.widthMm = p.heightMm = 1e5; }, "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageSpec page = OneCard("ABC", 100);
    c.spoil(page);
    try {
      RenderCoverage(page);
      ADD_FAILURE() << "no error";
    } catch (const TessaroError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tessaro::punch
