// Card-seeking binarization (see card_seeking.h): the candidates, the
// judging of their white regions, and the choice.
#include "reading/import/card_seeking.h"

#include "reading/import/packing.h"
#include "reading/import/regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace tessaro::import {
namespace {

// The fraction of the picture's outermost ring lighter than the threshold.
double RingLightFraction(const GreyPicture& picture, int32_t threshold) {
  const int32_t w = picture.width, h = picture.height;
  int64_t light = 0, count = 0;
  ForEachRingPixel(w, h, [&](int32_t x, int32_t y) {
    light += picture.tone[static_cast<size_t>(y) * w + x] > threshold;
    ++count;
  });
  return count > 0 ? static_cast<double>(light) / count : 0.0;
}

// Candidate b does better than a: more cards, or as many with more than
// kWholerCard times their pixels (a whole card against its fragments).
constexpr double kWholerCard = 1.1;
bool Better(const RegionSurvey& b, const RegionSurvey& a) {
  if (b.fitting != a.fitting) return b.fitting > a.fitting;
  if (b.cards != a.cards) return b.cards > a.cards;
  return b.cards > 0 && b.cardPixels > kWholerCard * a.cardPixels;
}

}  // namespace

namespace {

// One region's pixel count and moments, summed over its runs about the
// picture's origin (whole numbers, exact in a double while below 2^53, so
// that the order of the sums does not matter), and its first pixel.
struct RegionSums {
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  int32_t x0 = -1, y0 = -1;

  void AddRun(int32_t y, int32_t x0, int32_t x1) {
    // Sum of k for k < x, and of k^2.
    const auto s1 = [](double x) { return x * (x - 1) / 2; };
    const auto s2 = [](double x) { return (x - 1) * x * (2 * x - 1) / 6; };
    const double count = x1 - x0, row = y;
    double across, squares;
    if (x1 < (1 << 17)) {
      // The same whole numbers, without a division by 6 in doubles: the
      // sums of k and k^2 over a <= k < b as (b - a) (a + b - 1) / 2 and
      // (b - a) (2 a^2 + 2 a b + 2 b^2 - 3 a - 3 b + 1) / 6, in unsigned
      // arithmetic (the products are whole multiples of 2 and 6).
      const uint64_t a = static_cast<uint64_t>(x0), b = static_cast<uint64_t>(x1);
      across = static_cast<double>((b - a) * (a + b - 1) / 2);
      squares = static_cast<double>((b - a) * (2 * (a * a + a * b + b * b) - 3 * (a + b) + 1) / 6);
    } else {
      across = s1(x1) - s1(x0);
      squares = s2(x1) - s2(x0);
    }
    n += count;
    sx += across;
    sy += count * row;
    sxx += squares;
    syy += count * row * row;
    sxy += across * row;
  }
  void Add(const RegionSums& o) {
    n += o.n;
    sx += o.sx;
    sy += o.sy;
    sxx += o.sxx;
    syy += o.syy;
    sxy += o.sxy;
  }
};

// The card-shaped regions among the regions' sums, in the order of their
// first pixels (the first of equally large ones is the largest).
template <typename Each>
RegionSurvey SurveyOfSums(Each each, double minimumPixels, double cardPixels) {
  RegionSurvey survey;
  each([&](const RegionSums& m) {
    const double n = m.n;
    if (n < minimumPixels) return;
    // The moments taken about the region's first pixel, to keep them small.
    const double x0 = m.x0, y0 = m.y0;
    const double sx = m.sx - n * x0, sy = m.sy - n * y0;
    const double sxx = m.sxx - 2 * x0 * m.sx + n * x0 * x0;
    const double syy = m.syy - 2 * y0 * m.sy + n * y0 * y0;
    const double sxy = m.sxy - x0 * m.sy - y0 * m.sx + n * x0 * y0;
    const double mx = sx / n, my = sy / n;
    const double cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
    const double mean = 0.5 * (cxx + cyy);
    const double spread = std::sqrt(0.25 * (cxx - cyy) * (cxx - cyy) + cxy * cxy);
    const double major = mean + spread, minor = mean - spread;
    if (!(minor > 0.0)) return;
    // A solid a x b rectangle has the variances a^2/12 and b^2/12.
    const double aspect = std::sqrt(major / minor);
    const double solidity = n / (12.0 * std::sqrt(major * minor));
    const bool cardShaped = aspect >= kCardAspect / kCardAspectTolerance &&
                            aspect <= kCardAspect * kCardAspectTolerance &&
                            solidity >= kMinimumSolidity && solidity <= kMaximumSolidity;
    if (!cardShaped) return;
    ++survey.cards;
    survey.cardPixels += n;
    if (cardPixels > 0.0 && n >= kFitLow * cardPixels && n <= kFitHigh * cardPixels)
      ++survey.fitting;
    if (n > survey.largestCard) {
      survey.largestCard = n;
      survey.largestCardX = m.x0;
      survey.largestCardY = m.y0;
    }
  });
  return survey;
}

int32_t Root(std::vector<int32_t>& parent, int32_t i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

}  // namespace

RegionSurvey SurveyRegions(const BinaryPicture& picture, double minimumPixels, double cardPixels) {
  return SurveyRuns(WhiteRuns(picture), minimumPixels, cardPixels);
}

namespace {

// The runs of a picture labelled as they are found, row after row, without
// being kept: a run touching none of the row above (8-connected) opens a
// label, one touching several joins their labels, the smaller staying the
// root, so that a region's root is the label of its first run. The sums are
// kept by label and gathered into the roots at the end.
// A row's runs are given all at once and labelled in a loop of their own:
// a speckled candidate has a hundred runs and more in a row.
class RunLabeller {
 public:
  struct Open {
    int32_t x0, x1, label;
  };
  // Runs are parted by pixels of the other colour: at most half the row,
  // rounded up; and one more, beyond any pixel, that ends the searches of
  // the row below.
  explicit RunLabeller(int32_t width)
      : aboveRuns_(static_cast<size_t>(std::max(0, width)) / 2 + 2, kBeyond),
        currentRuns_(aboveRuns_.size(), kBeyond),
        above_(aboveRuns_.data()),
        current_(currentRuns_.data()) {}
  RunLabeller(const RunLabeller&) = delete;
  RunLabeller& operator=(const RunLabeller&) = delete;

  // Where the runs of the next row go.
  Open* Row() { return current_; }

  // Labels the count runs put in Row() as row y's.
  void Label(int32_t y, size_t count) {
    Open* above = above_;
    Open* current = current_;
    size_t a = 0;  // the first run above that may touch the next run
    for (size_t i = 0; i < count; ++i) {
      const int32_t x0 = current[i].x0, x1 = current[i].x1;
      while (above[a].x1 < x0) ++a;
      int32_t root = -1;
      for (size_t k = a; above[k].x0 <= x1; ++k) {
        const int32_t r = Root(parent_, above[k].label);
        if (root < 0) {
          root = r;
        } else if (r < root) {
          parent_[static_cast<size_t>(root)] = r;
          root = r;
        } else if (r > root) {
          parent_[static_cast<size_t>(r)] = root;
        }
      }
      if (root < 0) {
        root = static_cast<int32_t>(parent_.size());
        parent_.push_back(root);
        sums_.emplace_back();
        sums_.back().x0 = x0;
        sums_.back().y0 = y;
      }
      sums_[static_cast<size_t>(root)].AddRun(y, x0, x1);
      current[i].label = root;
    }
    current[count] = kBeyond;
    std::swap(above_, current_);
  }

  RegionSurvey Survey(double minimumPixels, double cardPixels) {
    // Every label's parent is a smaller label: from the last down, each adds
    // its sums to its root.
    for (size_t l = sums_.size(); l-- > 0;) {
      const int32_t root = Root(parent_, static_cast<int32_t>(l));
      if (root != static_cast<int32_t>(l)) sums_[static_cast<size_t>(root)].Add(sums_[l]);
    }
    return SurveyOfSums(
        [&](const auto& visit) {
          for (size_t l = 0; l < sums_.size(); ++l)
            if (parent_[l] == static_cast<int32_t>(l)) visit(sums_[l]);
        },
        minimumPixels, cardPixels);
  }

 private:
  static constexpr Open kBeyond{std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<int32_t>::max(), -1};
  std::vector<Open> aboveRuns_, currentRuns_;
  Open* above_;
  Open* current_;
  std::vector<int32_t> parent_;
  std::vector<RegionSums> sums_;
};

// The white runs of row y into labeller's row; their count.
size_t WhiteRunsInto(const Bitmap& bitmap, int32_t y, RunLabeller& labeller) {
  RunLabeller::Open* row = labeller.Row();
  size_t count = 0;
  ForEachWhiteRun(bitmap, y, [&](int32_t x0, int32_t x1) { row[count++] = {x0, x1, -1}; });
  return count;
}

}  // namespace

RegionSurvey SurveyRegions(const Bitmap& bitmap, double minimumPixels, double cardPixels) {
  RunLabeller white(bitmap.Width());
  for (int32_t y = 0; y < bitmap.Height(); ++y) white.Label(y, WhiteRunsInto(bitmap, y, white));
  return white.Survey(minimumPixels, cardPixels);
}

std::pair<RegionSurvey, RegionSurvey> SurveyBothColours(const Bitmap& bitmap,
                                                        double minimumPixels, double cardPixels) {
  // A row's black runs are the gaps between its white ones.
  const int32_t w = bitmap.Width();
  RunLabeller white(w), black(w);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const size_t count = WhiteRunsInto(bitmap, y, white);
    const RunLabeller::Open* runs = white.Row();
    RunLabeller::Open* gaps = black.Row();
    size_t gapCount = 0;
    int32_t from = 0;
    for (size_t i = 0; i < count; ++i) {
      if (runs[i].x0 > from) gaps[gapCount++] = {from, runs[i].x0, -1};
      from = runs[i].x1;
    }
    if (from < w) gaps[gapCount++] = {from, w, -1};
    white.Label(y, count);
    black.Label(y, gapCount);
  }
  return {white.Survey(minimumPixels, cardPixels), black.Survey(minimumPixels, cardPixels)};
}

RegionSurvey SurveyRuns(const std::vector<Run>& runs, double minimumPixels, double cardPixels) {
  const RunLabels labels = LabelRuns(runs);
  std::vector<RegionSums> sums(static_cast<size_t>(labels.regions));
  for (size_t i = 0; i < runs.size(); ++i) {
    RegionSums& m = sums[static_cast<size_t>(labels.label[i])];
    if (m.x0 < 0) {
      m.x0 = runs[i].x0;
      m.y0 = runs[i].y;
    }
    m.AddRun(runs[i].y, runs[i].x0, runs[i].x1);
  }
  return SurveyOfSums(
      [&](const auto& visit) {
        for (const RegionSums& m : sums) visit(m);
      },
      minimumPixels, cardPixels);
}

BinaryPicture OnlyRegionAt(const BinaryPicture& picture, int32_t x0, int32_t y0) {
  BinaryPicture out;
  out.width = picture.width;
  out.height = picture.height;
  out.white.assign(picture.white.size(), 0);
  const int32_t w = picture.width, h = picture.height;
  const size_t i0 = static_cast<size_t>(y0) * w + x0;
  if (x0 < 0 || y0 < 0 || x0 >= w || y0 >= h || !picture.white[i0]) return out;
  std::vector<int32_t> stack{static_cast<int32_t>(i0)};
  out.white[i0] = 1;
  while (!stack.empty()) {
    const int32_t i = stack.back();
    stack.pop_back();
    const int32_t x = i % w, y = i / w;
    for (int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
      for (int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
        const size_t j = static_cast<size_t>(ny) * w + nx;
        if (picture.white[j] && !out.white[j]) {
          out.white[j] = 1;
          stack.push_back(static_cast<int32_t>(j));
        }
      }
    }
  }
  return out;
}

std::pair<int32_t, int32_t> OtsuThreeLevels(const std::array<int64_t, 256>& histogram) {
  // Cumulative counts and sums; the between-class variance of three classes
  // is sum n_k m_k^2 less a constant, so that is maximised.
  std::array<double, 257> n{}, s{};
  for (int t = 0; t < 256; ++t) {
    n[t + 1] = n[t] + static_cast<double>(histogram[t]);
    s[t + 1] = s[t] + static_cast<double>(histogram[t]) * t;
  }
  auto term = [&](int lo, int hi) {  // tones lo..hi inclusive
    const double count = n[hi + 1] - n[lo];
    if (count <= 0.0) return -1.0;
    const double sum = s[hi + 1] - s[lo];
    return sum * sum / count;
  };
  double best = -1.0;
  std::pair<int32_t, int32_t> split{85, 170};
  for (int t1 = 0; t1 < 254; ++t1) {
    const double a = term(0, t1);
    if (a < 0.0) continue;
    for (int t2 = t1 + 1; t2 < 255; ++t2) {
      const double b = term(t1 + 1, t2), c = term(t2 + 1, 255);
      if (b < 0.0 || c < 0.0) continue;
      if (a + b + c > best) {
        best = a + b + c;
        split = {t1, t2};
      }
    }
  }
  return split;
}

GroundTone MeasureGround(const GreyPicture& picture) {
  GroundTone g;
  const int32_t w = picture.width, h = picture.height;
  struct Sample {
    double u, v, tone;
  };
  std::vector<Sample> ring;
  ForEachRingPixel(w, h, [&](int32_t x, int32_t y) {
    ring.push_back({w > 1 ? x / (w - 1.0) : 0.0, h > 1 ? y / (h - 1.0) : 0.0,
                    static_cast<double>(picture.tone[static_cast<size_t>(y) * w + x])});
  });
  if (ring.empty()) return g;

  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  std::vector<double> tones;
  for (const Sample& s : ring) tones.push_back(s.tone);
  g.a = median(tones);
  // The plane by least squares, twice: the second time without the samples
  // far from the first plane (a card or a holder touching the ring).
  double limit = 1e9;
  for (int pass = 0; pass < 2; ++pass) {
    double m[3][4] = {};
    for (const Sample& s : ring) {
      if (std::abs(s.tone - g.At(s.u, s.v)) > limit) continue;
      const double f[3] = {1.0, s.u, s.v};
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m[r][c] += f[r] * f[c];
        m[r][3] += f[r] * s.tone;
      }
    }
    // Gauss-Jordan on the 3 x 3 normal equations, with partial pivoting.
    bool singular = false;
    for (int c = 0; c < 3 && !singular; ++c) {
      int p = c;
      for (int r = c + 1; r < 3; ++r)
        if (std::abs(m[r][c]) > std::abs(m[p][c])) p = r;
      if (std::abs(m[p][c]) < 1e-9) {
        singular = true;
        break;
      }
      for (int k = 0; k < 4; ++k) std::swap(m[c][k], m[p][k]);
      for (int r = 0; r < 3; ++r) {
        if (r == c) continue;
        const double f = m[r][c] / m[c][c];
        for (int k = 0; k < 4; ++k) m[r][k] -= f * m[c][k];
      }
    }
    if (!singular) {
      g.a = m[0][3] / m[0][0];
      g.b = m[1][3] / m[1][1];
      g.c = m[2][3] / m[2][2];
    }
    std::vector<double> residuals;
    for (const Sample& s : ring) residuals.push_back(std::abs(s.tone - g.At(s.u, s.v)));
    // 1.4826 times the median absolute deviation estimates a normal sigma.
    g.sigma = 1.4826 * median(residuals);
    limit = std::max(3.0 * g.sigma, kMinimumGroundMargin);
  }
  g.margin = std::max(kMinimumGroundMargin, kGroundMarginSigmas * g.sigma);

  // The cards lie on the side of the ground that holds more of the pixels
  // that are clearly not ground.
  const GroundSides sides = CountGroundSides(picture, g);
  g.above = sides.above >= sides.below;
  return g;
}

namespace {

// Tones of count pixels above h (0..254), in stretches of a fixed length
// that the compiler vectorises.
int64_t CountAbove(const uint8_t* __restrict tone, int32_t count, uint8_t h) {
  constexpr int32_t kStretch = 64;
  int64_t total = 0;
  int32_t x = 0;
  for (; x + kStretch <= count; x += kStretch) {
    uint32_t n = 0;
    for (int32_t i = 0; i < kStretch; ++i) n += tone[x + i] > h ? 1u : 0u;
    total += n;
  }
  for (; x < count; ++x) total += tone[x] > h;
  return total;
}

// Tones of count pixels below l (1..255).
int64_t CountBelow(const uint8_t* __restrict tone, int32_t count, uint8_t l) {
  constexpr int32_t kStretch = 64;
  int64_t total = 0;
  int32_t x = 0;
  for (; x + kStretch <= count; x += kStretch) {
    uint32_t n = 0;
    for (int32_t i = 0; i < kStretch; ++i) n += tone[x + i] < l ? 1u : 0u;
    total += n;
  }
  for (; x < count; ++x) total += tone[x] < l;
  return total;
}

}  // namespace

GroundSides CountGroundSides(const GreyPicture& picture, const GroundTone& g) {
  const int32_t w = picture.width, h = picture.height;
  GroundSides sides;
  // g.At(u, v) as (a + b u) + c v, with a + b u of each column worked out once.
  std::vector<double> along(static_cast<size_t>(std::max(0, w)));
  for (int32_t x = 0; x < w; ++x)
    along[static_cast<size_t>(x)] = g.a + g.b * (w > 1 ? x / (w - 1.0) : 0.0);
  const bool finite = std::isfinite(g.a) && std::isfinite(g.b) && std::isfinite(g.c) &&
                      std::isfinite(g.margin);
  for (int32_t y = 0; y < h; ++y) {
    const double down = g.c * (h > 1 ? y / (h - 1.0) : 0.0);
    const uint8_t* tone = picture.tone.data() + static_cast<size_t>(y) * w;
    if (!finite) {
      for (int32_t x = 0; x < w; ++x) {
        const double ground = along[static_cast<size_t>(x)] + down;
        const double t = tone[x];
        sides.above += t > ground + g.margin;
        sides.below += t < ground - g.margin;
      }
      continue;
    }
    // A whole tone t is above ground + margin where t > floor of it, below
    // ground - margin where t < ceil of it: the two whole limits, as
    // 255 (none above) .. -1 (all) and 0 (none below) .. 256 (all).
    const auto limits = [&](int32_t x) {
      const double ground = along[static_cast<size_t>(x)] + down;
      const double hi = ground + g.margin, lo = ground - g.margin;
      const int32_t high =
          !(hi < 255.0) ? 255 : hi < 0.0 ? -1 : static_cast<int32_t>(std::floor(hi));
      const int32_t low = !(lo > 0.0) ? 0 : lo > 255.0 ? 256 : static_cast<int32_t>(std::ceil(lo));
      return std::pair<int32_t, int32_t>{high, low};
    };
    // Along a row the ground only rises or only falls (rounding keeps it
    // so), and the limits with it: a stretch of equal limits is found by a
    // search for its end, and its tones are counted against whole numbers.
    for (int32_t x = 0; x < w;) {
      const std::pair<int32_t, int32_t> here = limits(x);
      int32_t same = x, other = x + 1;  // limits equal at same; other: beyond, or differing
      for (int32_t step = 1; other < w && limits(other) == here; step *= 2) {
        same = other;
        other = x + 2 * step;
      }
      other = std::min(other, w);
      while (other - same > 1) {
        const int32_t mid = same + (other - same) / 2;
        if (limits(mid) == here)
          same = mid;
        else
          other = mid;
      }
      const int32_t count = same + 1 - x;
      const auto [high, low] = here;
      if (high < 0)
        sides.above += count;
      else if (high < 255)
        sides.above += CountAbove(tone + x, count, static_cast<uint8_t>(high));
      if (low > 255)
        sides.below += count;
      else if (low > 0)
        sides.below += CountBelow(tone + x, count, static_cast<uint8_t>(low));
      x = same + 1;
    }
  }
  return sides;
}

BinaryPicture BinarizeCandidate(const GreyPicture& picture, const ThresholdCandidate& candidate) {
  if (!candidate.adaptive) return Binarize(picture, candidate.threshold, candidate.inverted);
  BinaryPicture out;
  out.width = picture.width;
  out.height = picture.height;
  out.white.resize(picture.tone.size());
  const GroundTone& g = candidate.ground;
  const int32_t w = picture.width, h = picture.height;
  for (int32_t y = 0; y < h; ++y) {
    const double v = h > 1 ? y / (h - 1.0) : 0.0;
    for (int32_t x = 0; x < w; ++x) {
      const double u = w > 1 ? x / (w - 1.0) : 0.0;
      const size_t i = static_cast<size_t>(y) * w + x;
      const double t = picture.tone[i];
      const double ground = g.At(u, v);
      out.white[i] = g.above ? (t > ground + g.margin) : (t < ground - g.margin);
    }
  }
  return out;
}

Bitmap BitmapOfCandidate(const GreyPicture& picture, const ThresholdCandidate& candidate) {
  const int32_t w = picture.width, h = picture.height;
  const GroundTone& g = candidate.ground;
  const auto tones = [&](int32_t y) {
    return picture.tone.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
  };
  if (!candidate.adaptive) {
    // Black where the tone is not light, or where it is when inverted; the
    // tones compared as bytes (a threshold of 255 leaves none light).
    const uint8_t t = static_cast<uint8_t>(std::clamp(candidate.threshold, 0, 255));
    const bool none = candidate.threshold >= 255, all = candidate.threshold < 0;
    const bool blackWhenLight = candidate.inverted;
    if (none || all)
      return Bitmap::Written(w, h, [&](int32_t, uint64_t* row) {
        const uint64_t word = (none != blackWhenLight) ? ~uint64_t{0} : 0;
        std::fill(row, row + (w + Bitmap::kWordBits - 1) / Bitmap::kWordBits, word);
      });
    return Bitmap::Written(w, h, [&](int32_t y, uint64_t* row) {
      PackRowThreshold(tones(y), w, row, t, blackWhenLight);
    });
  }
  return Bitmap::Written(w, h, [&](int32_t y, uint64_t* row) {
    const uint8_t* tone = tones(y);
    const double v = h > 1 ? y / (h - 1.0) : 0.0;
    for (int32_t x0 = 0; x0 < w; x0 += Bitmap::kWordBits) {
      const int32_t x1 = std::min(w, x0 + Bitmap::kWordBits);
      uint64_t black = 0;
      for (int32_t x = x0; x < x1; ++x) {
        const double u = w > 1 ? x / (w - 1.0) : 0.0;
        const double t = tone[x];
        const double ground = g.At(u, v);
        const bool white = g.above ? (t > ground + g.margin) : (t < ground - g.margin);
        black = (black << 1) | (white ? 0u : 1u);
      }
      row[x0 / Bitmap::kWordBits] = black << (Bitmap::kWordBits - (x1 - x0));
    }
  });
}

SeekResult SeekCards(const GreyPicture& picture, std::optional<int32_t> threshold,
                     Polarity polarity) {
  return SeekCards(picture, MakeJudgedCopy(picture), threshold, polarity);
}

SeekResult SeekCards(const GreyPicture& picture, const JudgedCopy& copy,
                     std::optional<int32_t> threshold, Polarity polarity) {
  SeekResult result;
  const int32_t factor = copy.factor;
  const std::array<int64_t, 256>& histogram = copy.histogram;
  const GreyPicture& judged = copy.picture;
  result.factor = factor;
  const double minimumPixels = kMinimumCardPixels / (static_cast<double>(factor) * factor);
  const int32_t otsu = threshold ? *threshold : OtsuThreshold(histogram);

  const double fileResolution = picture.fileDpi > 0 ? picture.fileDpi / kMmPerInch / factor : 0.0;
  const double cardPixels = kCardAreaMm2 * fileResolution * fileResolution;
  auto judge = [&](ThresholdCandidate c) {
    c.survey = SurveyRegions(BitmapOfCandidate(judged, c), minimumPixels, cardPixels);
    result.candidates.push_back(std::move(c));
  };

  // The border's vote, under Otsu's threshold or the one given.
  result.borderWhite = RingLightFraction(picture, otsu);
  const bool borderInverts = result.borderWhite > 0.5;
  const bool forced = polarity != Polarity::Auto;
  const bool firstInverted = forced ? polarity == Polarity::Invert : borderInverts;
  result.polaritySource = forced ? "--polarity" : "border";

  std::vector<std::pair<std::string, int32_t>> levels{{threshold ? "--threshold" : "otsu", otsu}};
  if (!threshold) {
    const auto [low, high] = OtsuThreeLevels(histogram);
    levels.push_back({"otsu-low", low});
    levels.push_back({"otsu-high", high});
  }
  // In auto, each is judged in the other polarity too, later: the white
  // regions of its bitmap's complement, surveyed in the same pass.
  std::vector<RegionSurvey> otherPolarity;
  for (const auto& [name, t] : levels) {
    ThresholdCandidate c;
    c.name = name;
    c.threshold = t;
    c.inverted = firstInverted;
    if (forced) {
      judge(c);
      continue;
    }
    auto [white, black] =
        SurveyBothColours(BitmapOfCandidate(judged, c), minimumPixels, cardPixels);
    c.survey = white;
    otherPolarity.push_back(black);
    result.candidates.push_back(std::move(c));
  }
  const size_t borderCandidates = result.candidates.size();
  if (!threshold) {
    const GroundTone g = MeasureGround(judged);
    if (!forced || (polarity == Polarity::Invert) == !g.above) {
      ThresholdCandidate c;
      c.name = "ground";
      const double t =
          g.above ? g.a + g.b / 2 + g.c / 2 + g.margin : g.a + g.b / 2 + g.c / 2 - g.margin - 1.0;
      c.threshold = static_cast<int32_t>(std::clamp(std::floor(t), 0.0, 255.0));
      c.inverted = !g.above;
      GroundTone flat = g;
      flat.a = g.a + g.b / 2 + g.c / 2;
      flat.b = flat.c = 0.0;
      c.ground = flat;
      judge(c);
      // The plane only when the ground's tone changes across the picture
      // by more than the margin.
      if (std::abs(g.b) + std::abs(g.c) > g.margin) {
        ThresholdCandidate a = c;
        a.name = "adaptive";
        a.adaptive = true;
        a.ground = g;
        judge(a);
      }
    }
  }

  size_t best = 0;
  for (size_t i = 1; i < result.candidates.size(); ++i)
    if (Better(result.candidates[i].survey, result.candidates[best].survey)) best = i;

  // The other polarity, which must do strictly better.
  if (!forced) {
    for (size_t i = 0; i < borderCandidates; ++i) {
      ThresholdCandidate c = result.candidates[i];
      c.inverted = !c.inverted;
      c.survey = otherPolarity[i];
      result.candidates.push_back(std::move(c));
      if (Better(result.candidates.back().survey, result.candidates[best].survey)) {
        best = result.candidates.size() - 1;
        result.polaritySource = "cards";
      }
    }
  }
  result.chosen = best;
  const ThresholdCandidate& won = result.candidates[best];
  if (won.survey.cards == 0) {
    result.reason = "no candidate gives a card-shaped region";
  } else {
    result.reason =
        std::to_string(won.survey.cards) +
        (won.survey.cards == 1 ? " card-shaped region" : " card-shaped regions") + " of " +
        std::to_string(static_cast<int64_t>(won.survey.cardPixels * factor * factor)) + " pixels";
    if (best > 0) {
      result.reason += ", more or wholer cards than " + result.candidates[0].name;
      if (result.polaritySource == "cards") result.reason += " in the border's polarity";
    }
  }
  return result;
}

}  // namespace tessaro::import
