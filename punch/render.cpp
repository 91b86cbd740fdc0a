// Coverage rendering. A pixel's value is the fraction of its square covered
// by card material (cards minus holes, then dust). Most pixels lie wholly
// inside or outside every shape: a disc of half a pixel diagonal around the
// centre is tested against the card outline and the nearby holes in the
// card's own frame, and only pixels that an edge crosses are supersampled
// (8 x 8 points). That keeps a 300-dpi page to a fraction of a second.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/errors.h"
#include "base/rounding.h"
#include "punch/card_geometry.h"
#include "punch/card_text.h"
#include "punch/dust.h"
#include "punch/front_print.h"
#include "punch/punch.h"

namespace tessaro::punch {
namespace {

constexpr int kSamples = 8;  // per pixel side
constexpr int64_t kMaxPixels = int64_t{1} << 28;
const double kHalfDiagonal = std::sqrt(0.5);  // pixels

bool Finite(double v) { return std::isfinite(v); }

void CheckPage(const PageSpec& page) {
  if (!Finite(page.dpi) || page.dpi <= 0.0)
    throw TessaroError("resolution must be a positive number of dots per inch");
  if (!Finite(page.widthMm) || !Finite(page.heightMm) || page.widthMm <= 0.0 ||
      page.heightMm <= 0.0) {
    throw TessaroError("page width and height must be positive numbers of millimetres");
  }
  if (!Finite(page.holeScaleX) || !Finite(page.holeScaleY) || page.holeScaleX <= 0.0 ||
      page.holeScaleY <= 0.0) {
    throw TessaroError("hole scale factors must be positive");
  }
  if (page.dust.count < 0) throw TessaroError("dust count must not be negative");
  if (!Finite(page.dust.areaOfHole) || page.dust.areaOfHole < 0.0) {
    throw TessaroError("dust speck size must not be negative");
  }
  for (size_t i = 0; i < page.cards.size(); ++i) {
    const CardSpec& card = page.cards[i];
    const std::string name = "card " + std::to_string(i + 1);
    if (!Finite(card.centreXmm) || !Finite(card.centreYmm) || !Finite(card.rotationDeg)) {
      throw TessaroError(name + ": position and rotation must be finite numbers");
    }
    if (const auto problem = CheckCardText(card.text)) throw TessaroError(name + ": " + *problem);
  }
}

int32_t PixelCount(double mm, double dpi) {
  const double pixels = mm / kMmPerInch * dpi;
  if (pixels > static_cast<double>(kMaxPixels)) throw TessaroError("page too large");
  return static_cast<int32_t>(std::max<int64_t>(1, RoundHalfEven(pixels)));
}

float Fraction(int covered) { return static_cast<float>(covered) / (kSamples * kSamples); }

double SampleOffset(int i) { return (i + 0.5) / kSamples; }

bool InBox(const PlacedCard& card, int64_t x, int64_t y) {
  return x >= card.MinX() && x <= card.MaxX() && y >= card.MinY() && y <= card.MaxY();
}

// Supersampled union of the cards over pixel (x, y).
float SampleCards(const std::vector<PlacedCard>& cards, int32_t x, int32_t y) {
  std::vector<const PlacedCard*> near;
  for (const PlacedCard& card : cards) {
    if (InBox(card, x, y)) near.push_back(&card);
  }
  int covered = 0;
  for (int j = 0; j < kSamples; ++j) {
    for (int i = 0; i < kSamples; ++i) {
      const double px = x + SampleOffset(i);
      const double py = y + SampleOffset(j);
      for (const PlacedCard* card : near) {
        if (card->IsMaterial(px, py)) {
          ++covered;
          break;
        }
      }
    }
  }
  return Fraction(covered);
}

// Dust over the rendered cards: each sample point of a pixel takes the colour
// of the last speck that covers it, else the cards'. The specks are visited
// from the last to the first, so a sample once decided is never tested again:
// the work is the specks' areas, whatever their number and overlap (testing
// every speck near a pixel grew with the dust's density, and so faster than
// the specks). A pixel within a speck's reach but none of whose samples a
// speck covers is sampled from the cards alone, as every pixel a speck
// reaches is.
void LayDust(const std::vector<PlacedCard>& cards, const std::vector<Speck>& specks,
             CoverageImage& image) {
  static_assert(kSamples * kSamples == 64, "one bit per sample of a 64-bit mask");
  constexpr uint64_t kAll = ~uint64_t{0};
  struct Samples {
    uint64_t decided = 0, white = 0;
  };
  std::unordered_map<size_t, Samples> touched;
  for (size_t s = specks.size(); s-- > 0;) {
    const Speck& speck = specks[s];
    const double reach = speck.rMax + kHalfDiagonal;
    const int32_t x0 = static_cast<int32_t>(std::max(0.0, std::floor(speck.centreX - reach)));
    const int32_t x1 =
        static_cast<int32_t>(std::min(image.width - 1.0, std::floor(speck.centreX + reach)));
    const int32_t y0 = static_cast<int32_t>(std::max(0.0, std::floor(speck.centreY - reach)));
    const int32_t y1 =
        static_cast<int32_t>(std::min(image.height - 1.0, std::floor(speck.centreY + reach)));
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        const double d = std::hypot(x + 0.5 - speck.centreX, y + 0.5 - speck.centreY);
        if (d >= reach) continue;
        Samples& p = touched[static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                             static_cast<size_t>(x)];
        if (p.decided == kAll) continue;
        const uint64_t open = ~p.decided;
        if (d + kHalfDiagonal <= speck.rMin) {  // the whole pixel
          p.decided = kAll;
          if (speck.white) p.white |= open;
          continue;
        }
        for (int k = 0; k < 64; ++k) {
          const uint64_t bit = uint64_t{1} << k;
          if ((open & bit) == 0) continue;
          if (!speck.Covers(x + SampleOffset(k % kSamples), y + SampleOffset(k / kSamples))) {
            continue;
          }
          p.decided |= bit;
          if (speck.white) p.white |= bit;
        }
      }
    }
  }
  std::vector<const PlacedCard*> near;
  for (const auto& [index, p] : touched) {
    const auto x = static_cast<int32_t>(index % static_cast<size_t>(image.width));
    const auto y = static_cast<int32_t>(index / static_cast<size_t>(image.width));
    int covered = std::popcount(p.white);
    if (p.decided != kAll) {
      near.clear();
      for (const PlacedCard& card : cards)
        if (InBox(card, x, y)) near.push_back(&card);
      for (int k = 0; k < 64; ++k) {
        if ((p.decided >> k) & 1u) continue;
        const double px = x + SampleOffset(k % kSamples), py = y + SampleOffset(k / kSamples);
        for (const PlacedCard* card : near) {
          if (card->IsMaterial(px, py)) {
            ++covered;
            break;
          }
        }
      }
    }
    image.coverage[index] = Fraction(covered);
  }
}

}  // namespace

CoverageImage RenderCoverage(const PageSpec& page) {
  CheckPage(page);
  CoverageImage image;
  image.dpi = page.dpi;
  image.width = PixelCount(page.widthMm, page.dpi);
  image.height = PixelCount(page.heightMm, page.dpi);
  const int64_t pixels = int64_t{image.width} * image.height;
  if (pixels > kMaxPixels) {
    throw TessaroError("page of " + std::to_string(image.width) + " x " +
                       std::to_string(image.height) + " pixels is too large (at most " +
                       std::to_string(kMaxPixels) + " pixels)");
  }
  image.coverage.assign(static_cast<size_t>(pixels), 0.0f);
  auto at = [&image](int32_t x, int32_t y) -> float& {
    return image.coverage[static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                          static_cast<size_t>(x)];
  };

  std::vector<PlacedCard> cards;
  cards.reserve(page.cards.size());
  for (const CardSpec& spec : page.cards)
    cards.emplace_back(spec, page.dpi, page.holeScaleX, page.holeScaleY);

  // Cards: pixels wholly on material become 1, pixels that an edge crosses
  // get the supersampled union of all cards (so overlapping cards combine).
  for (const PlacedCard& card : cards) {
    const int32_t x0 = static_cast<int32_t>(std::clamp<int64_t>(card.MinX(), 0, image.width - 1));
    const int32_t x1 = static_cast<int32_t>(std::clamp<int64_t>(card.MaxX(), 0, image.width - 1));
    const int32_t y0 = static_cast<int32_t>(std::clamp<int64_t>(card.MinY(), 0, image.height - 1));
    const int32_t y1 = static_cast<int32_t>(std::clamp<int64_t>(card.MaxY(), 0, image.height - 1));
    if (card.MaxX() < 0 || card.MinX() >= image.width || card.MaxY() < 0 ||
        card.MinY() >= image.height)
      continue;
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        float& value = at(x, y);
        if (value >= 1.0f) continue;
        switch (card.Classify(x + 0.5, y + 0.5, kHalfDiagonal)) {
          case Cover::Ground:
            break;
          case Cover::Material:
            value = 1.0f;
            break;
          case Cover::Mixed:
            value = SampleCards(cards, x, y);
            break;
        }
      }
    }
  }

  PrintFronts(page, cards, image);

  // Dust: a later speck lies over an earlier one.
  const std::vector<Speck> specks = ScatterDust(page, image.width, image.height, cards);
  image.dustPlaced = static_cast<int32_t>(specks.size());
  LayDust(cards, specks, image);
  return image;
}

}  // namespace tessaro::punch
