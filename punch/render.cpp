// Coverage rendering. A pixel's value is the fraction of its square covered
// by card material (cards minus holes, then dust). Most pixels lie wholly
// inside or outside every shape: a disc of half a pixel diagonal around the
// centre is tested against the card outline and the nearby holes in the
// card's own frame, and only pixels that an edge crosses are supersampled
// (8 x 8 points). That keeps a 300-dpi page to a fraction of a second.
#include <algorithm>
#include <cmath>
#include <string>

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

// The specks by position, so that a pixel meets only the specks near it
// (comparing each with all the others made heavy dust take minutes): square
// cells at least as wide as the farthest reach of a speck, so every speck
// that reaches a pixel lies in the pixel's cell or one of its 8 neighbours.
class SpeckGrid {
 public:
  SpeckGrid(const std::vector<Speck>& specks, int32_t width, int32_t height) {
    double reach = 1.0;
    for (const Speck& s : specks) reach = std::max(reach, s.rMax + kHalfDiagonal);
    cell_ = std::max(reach, kMinimumCell);
    columns_ = static_cast<int32_t>(std::ceil(width / cell_)) + 1;
    rows_ = static_cast<int32_t>(std::ceil(height / cell_)) + 1;
    cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    for (size_t i = 0; i < specks.size(); ++i) {
      cells_[Index(Column(specks[i].centreX), Row(specks[i].centreY))].push_back(i);
    }
  }

  // Indices of the specks that may reach (x, y), in ascending order.
  void Near(double x, double y, std::vector<size_t>& out) const {
    out.clear();
    const int32_t cx = Column(x), cy = Row(y);
    for (int32_t r = std::max(cy - 1, 0); r <= std::min(cy + 1, rows_ - 1); ++r)
      for (int32_t c = std::max(cx - 1, 0); c <= std::min(cx + 1, columns_ - 1); ++c)
        for (size_t i : cells_[Index(c, r)]) out.push_back(i);
    std::sort(out.begin(), out.end());
  }

 private:
  static constexpr double kMinimumCell = 16.0;  // pixels: keeps the cell count small
  int32_t Column(double x) const {
    return static_cast<int32_t>(std::clamp(std::floor(x / cell_), 0.0, columns_ - 1.0));
  }
  int32_t Row(double y) const {
    return static_cast<int32_t>(std::clamp(std::floor(y / cell_), 0.0, rows_ - 1.0));
  }
  size_t Index(int32_t c, int32_t r) const {
    return static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c);
  }
  double cell_ = 1.0;
  int32_t columns_ = 1, rows_ = 1;
  std::vector<std::vector<size_t>> cells_;
};

// Supersampled cards, then specks 0..last in order, over pixel (x, y).
float SampleWithDust(const std::vector<PlacedCard>& cards, const std::vector<Speck>& specks,
                     const SpeckGrid& grid, size_t last, int32_t x, int32_t y) {
  std::vector<const PlacedCard*> nearCards;
  for (const PlacedCard& card : cards) {
    if (InBox(card, x, y)) nearCards.push_back(&card);
  }
  std::vector<const Speck*> nearSpecks;
  const double cx = x + 0.5, cy = y + 0.5;
  std::vector<size_t> candidates;
  grid.Near(cx, cy, candidates);
  for (size_t s : candidates) {
    if (s > last) break;
    if (std::hypot(cx - specks[s].centreX, cy - specks[s].centreY) <
        specks[s].rMax + kHalfDiagonal) {
      nearSpecks.push_back(&specks[s]);
    }
  }
  int covered = 0;
  for (int j = 0; j < kSamples; ++j) {
    for (int i = 0; i < kSamples; ++i) {
      const double px = x + SampleOffset(i);
      const double py = y + SampleOffset(j);
      // The last speck that covers the point decides; without one, the cards.
      int decided = -1;
      for (auto it = nearSpecks.rbegin(); it != nearSpecks.rend(); ++it) {
        if ((*it)->Covers(px, py)) {
          decided = (*it)->white ? 1 : 0;
          break;
        }
      }
      bool material = decided == 1;
      if (decided < 0) {
        for (const PlacedCard* card : nearCards) {
          if (card->IsMaterial(px, py)) {
            material = true;
            break;
          }
        }
      }
      covered += material ? 1 : 0;
    }
  }
  return Fraction(covered);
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

  // Dust, speck by speck: a later speck lies over an earlier one.
  const std::vector<Speck> specks = ScatterDust(page, image.width, image.height, cards);
  image.dustPlaced = static_cast<int32_t>(specks.size());
  const SpeckGrid grid(specks, image.width, image.height);
  for (size_t s = 0; s < specks.size(); ++s) {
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
        if (d + kHalfDiagonal <= speck.rMin) {
          at(x, y) = speck.white ? 1.0f : 0.0f;
        } else {
          at(x, y) = SampleWithDust(cards, specks, grid, s, x, y);
        }
      }
    }
  }
  return image;
}

}  // namespace tessaro::punch
