// Deck layout, the text check, and the shipped sample deck.
#include "punch/deck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "bmp_view.h"
#include "punch/card_text.h"
#include "punch/punch.h"

namespace tessaro::punch {
namespace {

// Works out by hand where DeckPage and LayOutDeck must put a stack of cards, with 10 mm of ground
// above, between and below them and each slot as tall as the turned card. The sample deck test
// follows the whole path from card texts through layout and dust to bitmap bytes, while
// CheckCardText is tested on its own.
constexpr double kCardWmm = 7.375 * 25.4, kCardHmm = 3.25 * 25.4;

TEST(Deck, PageJustHoldsTheCardsWithMargins) {
  for (size_t n : {1u, 3u}) {
    SCOPED_TRACE(n);
    const PageSpec page = DeckPage(std::vector<std::string>(n, "DECK"), 120);
    ASSERT_EQ(page.cards.size(), n);
    EXPECT_DOUBLE_EQ(page.dpi, 120);
    EXPECT_NEAR(page.widthMm, kCardWmm + 20, 1e-9);
    // Three cards need 3 * 82.55 + 4 * 10 = 287.65 mm, one needs 102.55 mm.
    EXPECT_NEAR(page.heightMm, n * kCardHmm + (n + 1) * 10, 1e-9);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(page.cards[i].centreXmm, page.widthMm / 2, 1e-9);
      EXPECT_NEAR(page.cards[i].centreYmm, 10 + kCardHmm / 2 + i * (kCardHmm + 10), 1e-9);
      EXPECT_EQ(page.cards[i].text, "DECK");
      EXPECT_FALSE(page.cards[i].front);
      EXPECT_EQ(page.cards[i].rotationDeg, 0.0);
    }
    EXPECT_TRUE(CardsFitPage(page));
  }
}

TEST(Deck, TurnedCardsGetTallerSlots) {
  const PageSpec page = LayOutDeck({"A", "B", "C"}, {5, -12, 0}, true, 150, std::nullopt);
  ASSERT_EQ(page.cards.size(), 3u);
  EXPECT_TRUE(CardsFitPage(page));
  EXPECT_TRUE(page.cards[1].front);
  EXPECT_EQ(page.cards[1].rotationDeg, -12);
  // Turned by 12 degrees the card needs 187.3 sin 12 + 82.6 cos 12 mm.
  const double h12 = kCardWmm * std::sin(12 * std::numbers::pi / 180) +
                     kCardHmm * std::cos(12 * std::numbers::pi / 180);
  const double h5 = kCardWmm * std::sin(5 * std::numbers::pi / 180) +
                    kCardHmm * std::cos(5 * std::numbers::pi / 180);
  // Neighbouring centres are half of each slot plus the gap apart, about 49.3 + 10 + 59.8 = 119.1
  // mm. A turn of -12 takes the same height as one of 12.
  EXPECT_NEAR(page.cards[1].centreYmm - page.cards[0].centreYmm, h5 / 2 + 10 + h12 / 2, 1e-9);

  // Blank rows of ground lie between the rendered cards.
  const testing::BmpView bmp(PunchPage(page));
  // Both heights lie in the middle of a gap about 59 pixels high, so cutting y to a whole pixel
  // cannot reach a card.
  for (double between : {10 + h5 + 5, 10 + h5 + 10 + h12 + 5}) {
    const int32_t y = static_cast<int32_t>(between / 25.4 * 150);
    for (int32_t x = 0; x < bmp.width; ++x) ASSERT_FALSE(bmp.White(x, y)) << x << "," << y;
  }

  // Two angles for three cards are refused, but an empty list is accepted, as the next test shows.
  EXPECT_THROW(LayOutDeck({"A", "B", "C"}, {1, 2}, false, 150, std::nullopt), TessaroError);
}

TEST(Deck, GivenPageCentresTheStackAndSaysWhenItDoesNotFit) {
  const PageSpec big = LayOutDeck({"A"}, {}, false, 150, PageSizeMm{210, 297});
  EXPECT_EQ(big.widthMm, 210);
  EXPECT_EQ(big.heightMm, 297);
  EXPECT_NEAR(big.cards[0].centreXmm, 105, 1e-9);
  EXPECT_NEAR(big.cards[0].centreYmm, 148.5, 1e-9);
  EXPECT_TRUE(CardsFitPage(big));
  // Four cards need 380.2 mm of the 297. Centring them would start the stack above the page, so it
  // keeps the top margin and runs off the bottom.
  const PageSpec small = LayOutDeck({"A", "B", "C", "D"}, {}, false, 150, PageSizeMm{210, 297});
  EXPECT_FALSE(CardsFitPage(small));
  EXPECT_NEAR(small.cards[0].centreYmm, 10 + kCardHmm / 2, 1e-9);  // from the top margin
}

TEST(CardText, NamesWhatCannotBePunched) {
  EXPECT_FALSE(CheckCardText(""));
  EXPECT_FALSE(CheckCardText(std::string(80, 'Z')));
  EXPECT_FALSE(CheckCardText(CodeTableCharacters()));
  EXPECT_EQ(CheckCardText(std::string(81, ' ')), "81 characters, a card holds at most 80");
  // The second 'b', in column 4, is not listed again, and the byte \x80 is named in hex.
  EXPECT_EQ(CheckCardText("Ab[b\x80"),
            "no card code for 'b' (column 2), '[' (column 3), \\x80 (column 5)");
}

TEST(SampleDeck, BitmapIsReproducedFromItsCards) {
  const std::string dir = std::string(TESSARO_SOURCE_DIR) + "/data/samples/";
  std::vector<std::string> cards, expected;
  std::istringstream cardsIn(testing::ReadText(dir + "deck.cards"));
  for (std::string line; std::getline(cardsIn, line);) cards.push_back(line);
  std::istringstream textIn(testing::ReadText(dir + "deck.txt"));
  for (std::string line; std::getline(textIn, line);) expected.push_back(line);
  ASSERT_EQ(cards.size(), 3u);
  ASSERT_EQ(expected.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cards[i].size(), 80u);
    EXPECT_EQ(expected[i].size(), 72u);
    // The text file holds columns 1 to 72; columns 73 to 80 are only on the cards.
    EXPECT_EQ(expected[i], cards[i].substr(0, 72));
  }
  // The command in data/samples/README.md.
  PageSpec page = LayOutDeck(cards, {1.2, -0.8, 0.5}, false, 150, std::nullopt);
  page.dust = {12, 0.25};
  page.seed = 5;
  // The bytes depend on the seed as well as on the angles and dust, so all of them must match the
  // command.
  EXPECT_EQ(PunchPage(page), testing::ReadBytes(dir + "deck.bmp"));
}

}  // namespace
}  // namespace tessaro::punch
