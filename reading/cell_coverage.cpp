#include "reading/cell_coverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tessaro {

namespace {

// Samples across and along a pixel for the share of its area in a rectangle.
constexpr int kSamples = 4;

// The blank level is this quantile of the cells' fills: at most a quarter
// of a card's cells are punched but on binary and lace cards.
constexpr double kBlankQuantile = 0.25;

struct Geometry {
  RealPoint origin, columnStep, rowStep;
  double inverse[4];  // [u; v] = inverse * d
  double boxX, boxY;  // half the bounding box of a rectangle, pixels
};

// Calls visit(x, y, area, coreArea, tone) for every pixel of the picture
// that a part of cell (i, j)'s rectangle covers: area and coreArea are the
// shares of the pixel (0..1) inside the rectangle and inside its middle.
template <typename Visit>
void ForEachCovered(const GreyPlane& grey, const Geometry& g, int i, int j, Visit visit) {
  const double cx = g.origin.x + i * g.columnStep.x + j * g.rowStep.x;
  const double cy = g.origin.y + i * g.columnStep.y + j * g.rowStep.y;
  const double hu = kHoleWidthInColumnSteps / 2, hv = kHoleHeightInRowSteps / 2;
  const double cu = hu * kCoreShare, cv = hv * kCoreShare;
  const auto x0 = static_cast<int32_t>(std::max(0.0, std::floor(cx - g.boxX)));
  const auto y0 = static_cast<int32_t>(std::max(0.0, std::floor(cy - g.boxY)));
  const auto x1 = static_cast<int32_t>(std::min<double>(grey.width - 1, std::floor(cx + g.boxX)));
  const auto y1 = static_cast<int32_t>(std::min<double>(grey.height - 1, std::floor(cy + g.boxY)));
  constexpr double kWeight = 1.0 / (kSamples * kSamples);
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      int inside = 0, core = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        const double dy = y + (sy + 0.5) / kSamples - cy;
        for (int sx = 0; sx < kSamples; ++sx) {
          const double dx = x + (sx + 0.5) / kSamples - cx;
          const double u = std::fabs(g.inverse[0] * dx + g.inverse[1] * dy);
          const double v = std::fabs(g.inverse[2] * dx + g.inverse[3] * dy);
          if (u <= hu && v <= hv) {
            ++inside;
            if (u <= cu && v <= cv) ++core;
          }
        }
      }
      if (inside > 0) visit(inside * kWeight, core * kWeight, grey.At(x, y));
    }
  }
}

}  // namespace

CellDecisions DecideCellsByCoverage(const GreyPlane& grey, RealPoint origin, RealPoint columnStep,
                                    RealPoint rowStep) {
  CellDecisions cells;
  const double det = columnStep.x * rowStep.y - rowStep.x * columnStep.y;
  const double area = std::fabs(det) * kHoleWidthInColumnSteps * kHoleHeightInRowSteps;
  if (!std::isfinite(det) || !(area >= kFewestCoveragePixels) || area >= kCoverageMostPixels ||
      grey.width < 1 || grey.height < 1)
    return cells;
  Geometry g{};
  g.origin = origin;
  g.columnStep = columnStep;
  g.rowStep = rowStep;
  g.inverse[0] = rowStep.y / det;
  g.inverse[1] = -rowStep.x / det;
  g.inverse[2] = -columnStep.y / det;
  g.inverse[3] = columnStep.x / det;
  const double hu = kHoleWidthInColumnSteps / 2, hv = kHoleHeightInRowSteps / 2;
  g.boxX = hu * std::fabs(columnStep.x) + hv * std::fabs(rowStep.x) + 1.0;
  g.boxY = hu * std::fabs(columnStep.y) + hv * std::fabs(rowStep.y) + 1.0;
  if (!(g.boxX < 1e6 && g.boxY < 1e6)) return cells;

  // The card's and the ground's tones: the medians of the picture's tones on
  // either side of the scan's threshold (the card between its holes, the
  // ground around it and through them), whatever share of the cells is
  // punched.
  ToneHistogram card{}, ground{};
  for (uint8_t t : grey.tone) {
    if (grey.inverted ? t > grey.threshold : t <= grey.threshold)
      ++ground[t];
    else
      ++card[t];
  }
  const int32_t cardTone = MedianTone(card);
  const int32_t groundTone = MedianTone(ground);
  if (std::abs(cardTone - groundTone) < kLeastCoverageContrast) return cells;
  const double scale = 1.0 / (cardTone - groundTone);

  std::array<double, CellDecisions::kCells> fills{}, cores{};
  for (int i = 0; i < kGridColumns; ++i) {
    for (int j = 0; j < kGridRows; ++j) {
      double inside = 0.0, dark = 0.0, core = 0.0, coreDark = 0.0;
      ForEachCovered(grey, g, i, j, [&](double a, double c, uint8_t t) {
        const double d = std::clamp((cardTone - t) * scale, 0.0, 1.0);
        inside += a;
        dark += a * d;
        core += c;
        coreDark += c * d;
      });
      // Outside the picture counts as ground, as the trace counts it; a
      // rectangle wholly inside is measured on its samples alone.
      const double cx = origin.x + i * columnStep.x + j * rowStep.x;
      const double cy = origin.y + i * columnStep.y + j * rowStep.y;
      const bool clipped = cx - g.boxX < 0 || cy - g.boxY < 0 || cx + g.boxX >= grey.width ||
                           cy + g.boxY >= grey.height;
      const double missing = clipped ? std::max(0.0, area - inside) : 0.0;
      const auto k = static_cast<size_t>(CellDecisions::Index(i, j));
      fills[k] = inside + missing > 0.0 ? (dark + missing) / (inside + missing) : 1.0;
      cores[k] = core > 0.0 ? coreDark / core : fills[k];
    }
  }

  // The blank and open levels of this card's cells, of the rectangles and
  // of their middles.
  auto quantile = [](std::vector<double> v, double share) {
    if (v.empty()) return 0.0;
    const auto at =
        v.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
  };
  auto median = [&](std::vector<double> v) { return quantile(std::move(v), 0.5); };
  // Blank: a low quantile, so that a card with many holes (a binary card)
  // still finds it; a level as dark as a hole candidate is no blank card (a
  // card punched nearly throughout): the fills are then taken from 0.
  auto blankLevel = [&](const std::array<double, CellDecisions::kCells>& v) {
    const double level = quantile(std::vector<double>(v.begin(), v.end()), kBlankQuantile);
    return level < kCoverageHoleCandidate ? level : 0.0;
  };
  const double blank = blankLevel(fills), blankCore = blankLevel(cores);
  std::vector<double> holeFills, holeCores;
  for (size_t k = 0; k < fills.size(); ++k) {
    if (fills[k] < blank + kCoverageHoleCandidate) continue;
    holeFills.push_back(fills[k]);
    holeCores.push_back(cores[k]);
  }
  double open = median(holeFills), openCore = median(holeCores);
  if (holeFills.empty()) open = 1.0, openCore = 1.0;
  const double span = std::max(open - blank, kCoverageHoleCandidate);
  const double coreSpan = std::max(openCore - blankCore, kCoverageHoleCandidate);

  cells.measured = true;
  cells.byCoverage = true;
  for (size_t k = 0; k < fills.size(); ++k) {
    const double fill = (fills[k] - blank) / span;
    const double coreFill = (cores[k] - blankCore) / coreSpan;
    cells.fill[k] = static_cast<float>(fill);
    cells.coreFill[k] = static_cast<float>(coreFill);
    cells.capFill[k] = 0.0f;
    cells.printFill[k] = 0.0f;  // judged on the grey picture (print_on_grey.h)
    cells.punched[k] = fill >= kCoveragePunchedFill && coreFill >= kCoverageOpenCore;
  }
  return cells;
}

}  // namespace tessaro
