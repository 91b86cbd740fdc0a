// Holes by local contrast (see local_holes.h): the cards' regions, the
// gate, the box means and the background on cells, the two passes.
#include "reading/import/local_holes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "image/grey_plane.h"
#include "reading/import/regions.h"
#include "shape/card_geometry.h"

namespace tessaro::import {
namespace {

// A hole and the lattice's pitches, millimetres.
constexpr double kHoleWidthMm = card::kHoleWidthIn * card::kMmPerInch;
constexpr double kHoleHeightMm = card::kHoleHeightIn * card::kMmPerInch;
constexpr double kColumnPitchMm = card::kColumnPitchIn * card::kMmPerInch;
constexpr double kRowPitchMm = card::kRowPitchIn * card::kMmPerInch;
// Box means are kept in 1/256 of a tone level.
constexpr int32_t kFixed = 256;

// Differences from the background, in 1/16 level, counted from -128 levels.
class DifferenceHistogram {
 public:
  void Add(double levels) {
    const auto bin = static_cast<int64_t>(std::floor((levels + 128.0) * 16.0));
    ++counts_[static_cast<size_t>(std::clamp<int64_t>(bin, 0, kBins - 1))];
    ++total_;
  }
  int64_t Total() const { return total_; }
  // The value below which the given share of the differences lie.
  double Quantile(double share) const {
    const auto wanted = static_cast<int64_t>(std::ceil(share * static_cast<double>(total_)));
    int64_t seen = 0;
    for (int64_t b = 0; b < kBins; ++b) {
      seen += counts_[static_cast<size_t>(b)];
      if (seen >= std::max<int64_t>(wanted, 1)) return (b + 0.5) / 16.0 - 128.0;
    }
    return 128.0;
  }

 private:
  static constexpr int64_t kBins = 256 * 16;
  std::vector<int64_t> counts_ = std::vector<int64_t>(kBins, 0);
  int64_t total_ = 0;
};

// One card in its window of the picture: which pixels are its own, the box
// mean of every pixel's tone, and the background on cells.
class CardWindow {
 public:
  CardWindow(const GreyPicture& grey, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
             double resolution)
      : grey_(grey), x0_(x0), y0_(y0), w_(x1 - x0), h_(y1 - y0) {
    cell_ = std::max(1, static_cast<int32_t>(kHoleWidthMm * resolution / 2.5));
    reachX_ = std::max(1, static_cast<int32_t>(std::lround(1.5 * kColumnPitchMm * resolution /
                                                           cell_)));
    reachY_ = std::max(1, static_cast<int32_t>(std::lround(0.75 * kRowPitchMm * resolution /
                                                           cell_)));
    boxX_ = std::max(0, static_cast<int32_t>(std::lround(kHoleWidthMm * resolution / 6.0)));
    boxY_ = std::max(0, static_cast<int32_t>(std::lround(kHoleHeightMm * resolution / 6.0)));
    cellsX_ = (w_ + cell_ - 1) / cell_;
    cellsY_ = (h_ + cell_ - 1) / cell_;
    own_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0);
    BoxMeans();
  }

  // Marks the card's own pixels: white run [a, b) of picture row y.
  void Own(int32_t y, int32_t a, int32_t b) {
    uint8_t* row = own_.data() + static_cast<size_t>(y - y0_) * static_cast<size_t>(w_);
    std::fill(row + (a - x0_), row + (b - x0_), uint8_t{1});
  }

  // The background of every cell from the card's pixels (candidates left
  // out), and the share of the card's pixels round it.
  void Background() {
    const size_t cells = static_cast<size_t>(cellsX_) * static_cast<size_t>(cellsY_);
    std::vector<double> sum(cells, 0.0), own(cells, 0.0), all(cells, 0.0), card(cells, 0.0);
    for (int32_t y = 0; y < h_; ++y) {
      const uint8_t* tone = grey_.tone.data() + static_cast<size_t>(y + y0_) * grey_.width + x0_;
      const uint8_t* mine = own_.data() + static_cast<size_t>(y) * w_;
      const size_t rowCells = static_cast<size_t>(y / cell_) * cellsX_;
      for (int32_t x = 0; x < w_; ++x) {
        const size_t c = rowCells + static_cast<size_t>(x / cell_);
        all[c] += 1.0;
        if (mine[x] != 0) card[c] += 1.0;  // own, candidate or not
        if (mine[x] == 1) {
          sum[c] += tone[x];
          own[c] += 1.0;
        }
      }
    }
    const auto summed = [&](const std::vector<double>& v) {
      std::vector<double> s(static_cast<size_t>(cellsX_ + 1) * (cellsY_ + 1), 0.0);
      for (int32_t j = 0; j < cellsY_; ++j)
        for (int32_t i = 0; i < cellsX_; ++i)
          s[static_cast<size_t>(j + 1) * (cellsX_ + 1) + i + 1] =
              v[static_cast<size_t>(j) * cellsX_ + i] +
              s[static_cast<size_t>(j) * (cellsX_ + 1) + i + 1] +
              s[static_cast<size_t>(j + 1) * (cellsX_ + 1) + i] -
              s[static_cast<size_t>(j) * (cellsX_ + 1) + i];
      return s;
    };
    const std::vector<double> sSum = summed(sum), sOwn = summed(own), sAll = summed(all),
                              sCard = summed(card);
    background_.assign(cells, 0.0);
    share_.assign(cells, 0.0);
    for (int32_t j = 0; j < cellsY_; ++j) {
      for (int32_t i = 0; i < cellsX_; ++i) {
        const int32_t a = std::max(0, i - reachX_), b = std::min(cellsX_, i + reachX_ + 1);
        const int32_t c = std::max(0, j - reachY_), d = std::min(cellsY_, j + reachY_ + 1);
        const auto box = [&](const std::vector<double>& s) {
          const auto at = [&](int32_t x, int32_t y) {
            return s[static_cast<size_t>(y) * (cellsX_ + 1) + x];
          };
          return at(b, d) - at(a, d) - at(b, c) + at(a, c);
        };
        const size_t k = static_cast<size_t>(j) * cellsX_ + i;
        const double n = box(sOwn);
        background_[k] = n > 0.0 ? box(sSum) / n : -1.0;
        const double area = box(sAll);
        share_[k] = area > 0.0 ? box(sCard) / area : 0.0;
      }
    }
  }

  // Calls visit(x, y, difference, own) for every pixel of the window deep
  // enough in the card, difference = box mean - background in levels.
  template <typename Visit>
  void ForEachInside(Visit visit) const {
    for (int32_t y = 0; y < h_; ++y) {
      const size_t rowCells = static_cast<size_t>(y / cell_) * cellsX_;
      for (int32_t x = 0; x < w_; ++x) {
        const size_t c = rowCells + static_cast<size_t>(x / cell_);
        if (share_[c] < kLeastCardShare || background_[c] < 0.0) continue;
        const size_t i = static_cast<size_t>(y) * w_ + x;
        visit(x, y, mean_[i] / static_cast<double>(kFixed) - background_[c], own_[i]);
      }
    }
  }

  // Calls visit(x, y, difference, background) for every pixel of the
  // window with some of the card round it but too little to count as deep
  // in it: the card's edge and the ground next to it.
  template <typename Visit>
  void ForEachEdge(Visit visit) const {
    for (int32_t y = 0; y < h_; ++y) {
      const size_t rowCells = static_cast<size_t>(y / cell_) * cellsX_;
      for (int32_t x = 0; x < w_; ++x) {
        const size_t c = rowCells + static_cast<size_t>(x / cell_);
        if (!(share_[c] < kLeastCardShare) || background_[c] < 0.0) continue;
        const size_t i = static_cast<size_t>(y) * w_ + x;
        visit(x, y, mean_[i] / static_cast<double>(kFixed) - background_[c], background_[c]);
      }
    }
  }

  void SetOwn(int32_t x, int32_t y, uint8_t value) {
    own_[static_cast<size_t>(y) * w_ + x] = value;
  }
  uint8_t Own(int32_t x, int32_t y) const { return own_[static_cast<size_t>(y) * w_ + x]; }
  int32_t Width() const { return w_; }
  int32_t Height() const { return h_; }
  int32_t X0() const { return x0_; }
  int32_t Y0() const { return y0_; }

 private:
  // The box mean of every pixel's tone over (2 boxX + 1) x (2 boxY + 1),
  // cut to the window: column sums kept over the rows of the box.
  void BoxMeans() {
    mean_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0);
    std::vector<int32_t> columns(static_cast<size_t>(w_), 0);
    int32_t top = 0, bottom = 0;  // rows [top, bottom) in the column sums
    const auto tones = [&](int32_t y) {
      return grey_.tone.data() + static_cast<size_t>(y + y0_) * grey_.width + x0_;
    };
    for (int32_t y = 0; y < h_; ++y) {
      const int32_t wantTop = std::max(0, y - boxY_), wantBottom = std::min(h_, y + boxY_ + 1);
      for (; bottom < wantBottom; ++bottom) {
        const uint8_t* t = tones(bottom);
        for (int32_t x = 0; x < w_; ++x) columns[static_cast<size_t>(x)] += t[x];
      }
      for (; top < wantTop; ++top) {
        const uint8_t* t = tones(top);
        for (int32_t x = 0; x < w_; ++x) columns[static_cast<size_t>(x)] -= t[x];
      }
      const int32_t rows = bottom - top;
      int64_t run = 0;
      int32_t left = 0, right = 0;
      uint16_t* out = mean_.data() + static_cast<size_t>(y) * w_;
      for (int32_t x = 0; x < w_; ++x) {
        const int32_t wantLeft = std::max(0, x - boxX_), wantRight = std::min(w_, x + boxX_ + 1);
        for (; right < wantRight; ++right) run += columns[static_cast<size_t>(right)];
        for (; left < wantLeft; ++left) run -= columns[static_cast<size_t>(left)];
        const int64_t n = static_cast<int64_t>(rows) * (right - left);
        out[x] = static_cast<uint16_t>((run * kFixed + n / 2) / n);
      }
    }
  }

  const GreyPicture& grey_;
  int32_t x0_, y0_, w_, h_;
  int32_t cell_ = 1, reachX_ = 1, reachY_ = 1, boxX_ = 0, boxY_ = 0;
  int32_t cellsX_ = 0, cellsY_ = 0;
  std::vector<uint8_t> own_;     // 0 not the card's, 1 the card's, 2 a candidate hole
  std::vector<uint16_t> mean_;   // box means, kFixed per level
  std::vector<double> background_, share_;  // per cell; background -1: none
};

}  // namespace

LocalHoles SeekLocalHoles(const GreyPicture& grey, Bitmap& picture, double resolution,
                          const CardRegion& card, double minimumPixels) {
  LocalHoles result;
  const Bitmap& own = card.window;
  if (!(resolution > 0.0) || grey.width != picture.Width() || grey.height != picture.Height() ||
      own.Empty())
    return result;
  // The gate, on the largest card alone: its median tone against the
  // ground's round it, the band outside its bounding box a hole's height
  // wide (a frame or a dark room round a light box further out does not
  // count); none when the card fills the picture.
  // Both medians are taken on a sample, a pixel about every half millimetre
  // each way, so that a page of cards on a black ground pays little.
  const int32_t step = std::max(1, static_cast<int32_t>(resolution / 2.0));
  ToneHistogram tones{}, ring{};
  int32_t cardX = -1, cardY = -1;  // a pixel of the card
  for (int32_t y = 0; y < own.Height(); y += step) {
    const uint8_t* t =
        grey.tone.data() + static_cast<size_t>(y + card.originY) * grey.width + card.originX;
    ForEachWhiteRun(own, y, [&](int32_t a, int32_t b) {
      if (cardX < 0) {
        cardX = a + card.originX;
        cardY = y + card.originY;
      }
      for (int32_t x = a + (step - a % step) % step; x < b; x += step) ++tones[t[x]];
    });
  }
  if (cardX < 0) return result;
  {
    const int32_t bx0 = card.originX, bx1 = card.originX + own.Width();
    const int32_t by0 = card.originY, by1 = card.originY + own.Height();
    const auto band = static_cast<int32_t>(std::ceil(kHoleHeightMm * resolution));
    const int32_t x0 = std::max(0, bx0 - band), x1 = std::min(grey.width, bx1 + band);
    const int32_t y0 = std::max(0, by0 - band), y1 = std::min(grey.height, by1 + band);
    for (int32_t y = y0; y < y1; y += step) {
      const uint8_t* t = grey.tone.data() + static_cast<size_t>(y) * grey.width;
      for (int32_t x = x0; x < x1; x += step) {
        if (x >= bx0 && x < bx1 && y >= by0 && y < by1) {
          x += (bx1 - x) / step * step;  // across the box
          continue;
        }
        if (picture.Pixel(x, y)) ++ring[t[x]];
      }
    }
  }
  // A card that fills the picture shows no ground to judge its holes by.
  if (std::all_of(ring.begin(), ring.end(), [](int64_t n) { return n == 0; })) return result;
  result.cardTone = MedianTone(tones);
  result.groundTone = MedianTone(ring);
  if (std::abs(result.groundTone - result.cardTone) >= kClearGroundContrast) return result;

  // Every card of the picture, by its white runs.
  const std::vector<Run> runs = WhiteRuns(picture);
  const RunLabels labels = LabelRuns(runs);
  struct Region {
    int64_t pixels = 0;
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  };
  std::vector<Region> regions(static_cast<size_t>(labels.regions));
  int32_t largest = -1;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& r = runs[i];
    Region& g = regions[static_cast<size_t>(labels.label[i])];
    g.pixels += r.x1 - r.x0;
    g.x0 = std::min(g.x0, r.x0);
    g.x1 = std::max(g.x1, r.x1);
    g.y0 = std::min(g.y0, r.y);
    g.y1 = std::max(g.y1, r.y + 1);
    if (r.y == cardY && r.x0 <= cardX && cardX < r.x1) largest = labels.label[i];
  }
  if (largest < 0) return result;
  result.sought = true;
  // Holes show the ground's side of the card's tone.
  const double toward = result.groundTone >= result.cardTone ? 1.0 : -1.0;

  const double holeArea = kHoleWidthMm * kHoleHeightMm * resolution * resolution;
  const int32_t padX = static_cast<int32_t>(std::ceil(2.0 * kColumnPitchMm * resolution));
  const int32_t padY = static_cast<int32_t>(std::ceil(1.0 * kRowPitchMm * resolution));
  for (int32_t label = 0; label < labels.regions; ++label) {
    const Region& g = regions[static_cast<size_t>(label)];
    if (static_cast<double>(g.pixels) < minimumPixels) continue;
    CardWindow window(grey, std::max(0, g.x0 - padX), std::max(0, g.y0 - padY),
                      std::min(grey.width, g.x1 + padX), std::min(grey.height, g.y1 + padY),
                      resolution);
    for (size_t i = 0; i < runs.size(); ++i)
      if (labels.label[i] == label) window.Own(runs[i].y, runs[i].x0, runs[i].x1);
    window.Background();
    // The noise of the card's means, and the first candidates.
    DifferenceHistogram noise;
    window.ForEachInside([&](int32_t, int32_t, double d, uint8_t own) {
      if (own != 0) noise.Add(d);
    });
    if (noise.Total() == 0) continue;
    const double centre = noise.Quantile(0.5);
    const double spread = 0.5 * (noise.Quantile(0.75) - noise.Quantile(0.25)) * 1.4826;
    const double least = std::max(kLeastHoleContrast, kNoiseSigmas * spread);
    DifferenceHistogram holes;
    window.ForEachInside([&](int32_t x, int32_t y, double d, uint8_t own) {
      if (toward * (d - centre) <= least) return;
      holes.Add(toward * (d - centre));
      if (own != 0) window.SetOwn(x, y, 2);
    });
    if (holes.Total() == 0) continue;
    // Again with the candidates out of the background. Each patch of pixels
    // beyond the least difference is cut at half its own peak, as a scanner
    // cuts a hole at half its contrast, so that a faint hole keeps its size;
    // a patch too small for a hole (noise, a fleck) is left.
    window.Background();
    DifferenceHistogram plain;
    window.ForEachInside([&](int32_t, int32_t, double d, uint8_t own) {
      if (own == 1) plain.Add(d);
    });
    const double level = plain.Total() > 0 ? plain.Quantile(0.5) : centre;
    const int32_t w = window.Width(), h = window.Height();
    std::vector<float> beyond(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f);
    // A patch grows from pixels beyond the least difference into their
    // neighbours beyond a lower one (hysteresis), so that a faint hole in
    // noise is taken whole; noise seldom joins up at that level.
    const double low = std::max(0.5 * kLeastHoleContrast, kGrowSigmas * spread);
    window.ForEachInside([&](int32_t x, int32_t y, double d, uint8_t) {
      const double b = toward * (d - level);
      if (b > low) beyond[static_cast<size_t>(y) * w + x] = static_cast<float>(b);
    });
    std::vector<uint8_t> hole(beyond.size(), 0);
    std::vector<int32_t> stack, patch;
    std::vector<float> values;
    for (size_t start = 0; start < beyond.size(); ++start) {
      if (!(beyond[start] > least)) continue;
      patch.clear();
      values.clear();
      stack.assign(1, static_cast<int32_t>(start));
      values.push_back(beyond[start]);
      beyond[start] = -beyond[start];  // taken; the value kept, negated
      while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        patch.push_back(i);
        const int32_t x = i % w, y = i / w;
        const auto take = [&](int32_t nx, int32_t ny) {
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
          const size_t k = static_cast<size_t>(ny) * w + nx;
          if (!(beyond[k] > 0.0f)) return;
          values.push_back(beyond[k]);
          beyond[k] = -beyond[k];
          stack.push_back(static_cast<int32_t>(k));
        };
        take(x - 1, y);
        take(x + 1, y);
        take(x, y - 1);
        take(x, y + 1);
      }
      if (static_cast<double>(patch.size()) < kLeastHoleShare * holeArea) continue;
      const auto peakAt = values.begin() + static_cast<std::ptrdiff_t>(0.9 * (values.size() - 1));
      std::nth_element(values.begin(), peakAt, values.end());
      const double cut = std::max(low, 0.5 * *peakAt);
      result.holeContrast = std::max(result.holeContrast, static_cast<double>(*peakAt));
      result.threshold = std::max(result.threshold, cut);
      int64_t kept = 0;
      for (int32_t i : patch) kept += -beyond[static_cast<size_t>(i)] > cut;
      if (static_cast<double>(kept) < kLeastHoleShare * holeArea) continue;
      for (int32_t i : patch)
        if (-beyond[static_cast<size_t>(i)] > cut) hole[static_cast<size_t>(i)] = 1;
    }
    // Inside the card the local decision stands: its holes black, the rest
    // white (specks the one threshold left in a card close to it).
    window.ForEachInside([&](int32_t x, int32_t y, double d, uint8_t) {
      const bool black = hole[static_cast<size_t>(y) * w + x] != 0;
      const int32_t px = x + window.X0(), py = y + window.Y0();
      if (picture.Pixel(px, py) == black) return;
      // Only a speck within the noise of the card's tone goes white; what
      // lies clearly off it on the other side (dark print, a dark hole when
      // the tones said otherwise) stays as the threshold left it.
      const double b = toward * (d - level);
      if (!black && !(b < least && b > -least)) return;
      picture.SetPixel(px, py, black);
      ++(black ? result.added : result.cleared);
      if (label == largest) result.addedLargest += black ? 1 : -1;
    });
    // At the card's edge the one threshold, a few levels from the card's
    // tone where the light falls off, frays the outline into specks that
    // throw its fit; there the box mean decides, half-way between the card's
    // tone round it and the ground's, the two scaled alike by the light.
    if (result.cardTone > 0.0) {
      const double contrast = std::abs(result.groundTone - result.cardTone) / result.cardTone;
      window.ForEachEdge([&](int32_t x, int32_t y, double d, double background) {
        const bool black = toward * d > 0.5 * contrast * background;
        const int32_t px = x + window.X0(), py = y + window.Y0();
        if (picture.Pixel(px, py) == black) return;
        picture.SetPixel(px, py, black);
        ++(black ? result.added : result.cleared);
        if (label == largest) result.addedLargest += black ? 1 : -1;
      });
    }
  }
  // The one threshold close to the card's tone cuts the ground's noise too:
  // specks of it, white regions too small for a card, go black, or their
  // number alone would pass the trace budget (a cream card 6 levels from a
  // white lid leaves thousands).
  for (size_t i = 0; i < runs.size(); ++i) {
    const Run& r = runs[i];
    if (static_cast<double>(regions[static_cast<size_t>(labels.label[i])].pixels) >= minimumPixels)
      continue;
    for (int32_t x = r.x0; x < r.x1; ++x) {
      if (picture.Pixel(x, r.y)) continue;
      picture.SetPixel(x, r.y, true);
      ++result.added;
    }
  }
  return result;
}

}  // namespace tessaro::import
