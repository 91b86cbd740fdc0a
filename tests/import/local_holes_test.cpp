// Holes by local contrast (reading/import/local_holes.h) on a drawn card: a
// card-sized rectangle of one tone on a ground of another, a few holes of
// a third, noise; the two-colour picture holds the card whole (the holes
// lost, as one threshold loses faint ones). The holes must come back at
// their size, on either side of the card's tone, under light that falls off
// across the page; nothing may be made of a card's noise, and the specks a
// threshold close to the card's tone leaves must go.
#include "reading/import/local_holes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tessaro::import {
namespace {

constexpr double kResolution = 4.0;  // pixels per millimetre (about 100 dpi)
constexpr int32_t kMargin = 60;      // ground round the card, pixels
constexpr int32_t kCardW = 748, kCardH = 332;  // 187 x 83 mm
constexpr int32_t kHoleW = 6, kHoleH = 13;     // 1.4 x 3.2 mm

struct Drawn {
  GreyPicture grey;
  Bitmap picture;
  std::vector<std::pair<int32_t, int32_t>> holes;  // top left corners
  bool InHole(int32_t x, int32_t y) const {
    for (const auto& [hx, hy] : holes)
      if (x >= hx && x < hx + kHoleW && y >= hy && y < hy + kHoleH) return true;
    return false;
  }
};

struct Look {
  const char* name;
  double card, ground, hole;
  double lightLeft;  // tones times this at the left edge, 1 at the right
  double noise;
  bool punched;
  bool specks = false;  // the threshold left specks of card black
};

Drawn Draw(const Look& look) {
  Drawn d;
  const int32_t w = kCardW + 2 * kMargin, h = kCardH + 2 * kMargin;
  d.grey.width = w;
  d.grey.height = h;
  d.grey.tone.resize(static_cast<size_t>(w) * h);
  if (look.punched) {
    // A row of holes along the card, a column down it and a block.
    for (int32_t c = 0; c < 40; ++c) d.holes.emplace_back(kMargin + 40 + 16 * c, kMargin + 40);
    for (int32_t r = 0; r < 8; ++r) d.holes.emplace_back(kMargin + 400, kMargin + 80 + 25 * r);
    for (int32_t c = 0; c < 5; ++c)
      for (int32_t r = 0; r < 3; ++r)
        d.holes.emplace_back(kMargin + 560 + 9 * c, kMargin + 150 + 25 * r);
  }
  std::mt19937 engine(7);
  std::normal_distribution<double> noise(0.0, look.noise);
  d.picture = Bitmap(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const bool card = x >= kMargin && x < kMargin + kCardW && y >= kMargin && y < kMargin + kCardH;
      double t = !card ? look.ground : d.InHole(x, y) ? look.hole : look.card;
      t *= look.lightLeft + (1.0 - look.lightLeft) * x / (w - 1.0);
      t += noise(engine);
      d.grey.tone[static_cast<size_t>(y) * w + x] =
          static_cast<uint8_t>(std::clamp(std::lround(t), 0L, 255L));
      d.picture.SetPixel(x, y, !card || (look.specks && engine() % 32 == 0));
    }
  }
  return d;
}

struct Counts {
  int64_t holeBlack = 0, holePixels = 0, cardBlack = 0;
};

// Counted 2 mm in from the card's edge, where the card's tone is judged.
Counts CountBlack(const Drawn& d) {
  Counts c;
  constexpr int32_t kIn = 8;
  for (int32_t y = kMargin + kIn; y < kMargin + kCardH - kIn; ++y) {
    for (int32_t x = kMargin + kIn; x < kMargin + kCardW - kIn; ++x) {
      const bool black = d.picture.Pixel(x, y);
      if (d.InHole(x, y)) {
        ++c.holePixels;
        c.holeBlack += black;
      } else {
        c.cardBlack += black;
      }
    }
  }
  return c;
}

const Look kLooks[] = {
    // A cream card under a white lid: the lid shows 5 levels lighter.
    {"lid_in_the_holes", 226, 240, 231, 1.0, 2.0, true},
    // The same with light falling off by a fifth across the page: the
    // card at the left is darker than the holes' tone at the right.
    {"uneven_light", 226, 240, 232, 0.8, 2.0, true},
    // A threshold close to the card's tone leaves specks of it black.
    {"specks", 226, 240, 231, 0.9, 2.0, true, true},
    // A light card on a grey ground: the holes a little darker.
    {"darker_holes", 180, 110, 168, 1.0, 2.0, true},
    // A card with no hole: its noise makes none.
    {"blank_card", 226, 240, 226, 0.85, 2.5, false},
};

class LocalHolesLook : public ::testing::TestWithParam<Look> {};

TEST_P(LocalHolesLook, HolesComeBackAtTheirSizeAndNoneElse) {
  const Look& look = GetParam();
  Drawn d = Draw(look);
  const LocalHoles found =
      SeekLocalHoles(d.grey, d.picture, kResolution,
                     RegionAt(d.picture, kMargin + kCardW / 2, kMargin + kCardH / 2), 1000.0);
  EXPECT_TRUE(found.sought);
  const Counts c = CountBlack(d);
  // Noise outside the holes: at most a few pixels all over the card.
  EXPECT_LT(c.cardBlack, look.punched ? c.holePixels / 20 : 10) << found.threshold;
  if (look.punched) {
    EXPECT_GT(c.holeBlack, c.holePixels * 85 / 100) << found.threshold;
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, LocalHolesLook, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

// Against a black ground the one threshold finds the holes: the pass does
// not run, and the picture is left as it was.
TEST(LocalHoles, ClearContrastLeavesThePicture) {
  Drawn d = Draw({"black_ground", 205, 45, 215, 1.0, 2.0, true});
  const Bitmap before = d.picture;
  const LocalHoles found =
      SeekLocalHoles(d.grey, d.picture, kResolution,
                     RegionAt(d.picture, kMargin + kCardW / 2, kMargin + kCardH / 2), 1000.0);
  EXPECT_FALSE(found.sought);
  EXPECT_EQ(d.picture, before);
}

}  // namespace
}  // namespace tessaro::import
