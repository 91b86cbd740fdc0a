#include "reading/print_on_grey.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tessaro {

namespace {

// A share of ink is measured on about this many pixels of a rectangle at
// most: at 300 dpi and more every second (third, ...) pixel of every second
// row is enough, and the print costs the reading no more than at 150 dpi.
constexpr double kEnoughPixels = 160.0;

// Calls visit(tone) for every pixel of the grey picture whose centre lies in
// the hole rectangle of cell (i, j), taking every stride-th pixel of every
// stride-th row; inverse: the grid steps' inverse matrix.
template <typename Visit>
void ForEachRectanglePixel(const GreyPlane& grey, RealPoint origin, RealPoint columnStep,
                           RealPoint rowStep, const double inverse[4], int i, int j, int32_t stride,
                           Visit visit) {
  const double cx = origin.x + i * columnStep.x + j * rowStep.x;
  const double cy = origin.y + i * columnStep.y + j * rowStep.y;
  const double hu = kHoleWidthInColumnSteps / 2, hv = kHoleHeightInRowSteps / 2;
  const double rx = hu * std::fabs(columnStep.x) + hv * std::fabs(rowStep.x);
  const double ry = hu * std::fabs(columnStep.y) + hv * std::fabs(rowStep.y);
  const auto x0 = static_cast<int32_t>(std::max(0.0, std::floor(cx - rx)));
  const auto y0 = static_cast<int32_t>(std::max(0.0, std::floor(cy - ry)));
  const auto x1 = static_cast<int32_t>(std::min<double>(grey.width - 1, std::ceil(cx + rx)));
  const auto y1 = static_cast<int32_t>(std::min<double>(grey.height - 1, std::ceil(cy + ry)));
  for (int32_t y = y0; y <= y1; y += stride) {
    const double dy = y + 0.5 - cy;
    for (int32_t x = x0; x <= x1; x += stride) {
      const double dx = x + 0.5 - cx;
      const double u = inverse[0] * dx + inverse[1] * dy;
      const double v = inverse[2] * dx + inverse[3] * dy;
      if (std::fabs(u) <= hu && std::fabs(v) <= hv) visit(grey.At(x, y));
    }
  }
}

// The paper's tone and the tone above it that measures its grain: quantiles
// of the unpunched cells' pixels.
constexpr double kPaperQuantile = 0.75;
constexpr double kGrainQuantile = 0.9;

// The tone below which `share` of the counted pixels lie.
int32_t Quantile(const std::array<int64_t, 256>& histogram, int64_t total, double share) {
  const auto wanted = static_cast<int64_t>(std::ceil(share * static_cast<double>(total)));
  int64_t seen = 0;
  for (int32_t t = 0; t < 256; ++t) {
    seen += histogram[static_cast<size_t>(t)];
    if (seen >= wanted) return t;
  }
  return 255;
}

}  // namespace

InkLimit MeasurePrintOnGrey(const GreyPlane& grey, RealPoint origin, RealPoint columnStep,
                            RealPoint rowStep, CellDecisions& cells) {
  InkLimit limit;
  if (!cells.measured || grey.width < 1 || grey.height < 1) return limit;
  const double det = columnStep.x * rowStep.y - rowStep.x * columnStep.y;
  if (!(std::fabs(det) > 1e-9)) return limit;
  const double inverse[4] = {rowStep.y / det, -rowStep.x / det, -columnStep.y / det,
                             columnStep.x / det};
  const double area = std::fabs(det) * kHoleWidthInColumnSteps * kHoleHeightInRowSteps;
  const auto stride =
      static_cast<int32_t>(std::clamp(std::floor(std::sqrt(area / kEnoughPixels)), 1.0, 64.0));

  // The paper: the tones of the unpunched cells' rectangles.
  std::array<int64_t, 256> histogram{};
  int64_t total = 0;
  for (int i = 0; i < kGridColumns; ++i)
    for (int j = 0; j < kGridRows; ++j)
      if (!cells.Punched(i, j))
        ForEachRectanglePixel(grey, origin, columnStep, rowStep, inverse, i, j, stride,
                              [&](uint8_t t) {
                                ++histogram[t];
                                ++total;
                              });
  if (total == 0) return limit;
  limit.found = true;
  limit.paper = Quantile(histogram, total, kPaperQuantile);
  limit.grain = Quantile(histogram, total, kGrainQuantile) - limit.paper;
  const double step = std::fabs(limit.paper - grey.threshold);
  const double margin = std::max({kInkShareOfStep * step, kInkGrains * limit.grain, 1.0});
  limit.ink = static_cast<int32_t>(std::floor(limit.paper - margin));

  for (int i = 0; i < kGridColumns; ++i) {
    for (int j = 0; j < kGridRows; ++j) {
      if (cells.Punched(i, j)) continue;
      int64_t inside = 0, ink = 0;
      ForEachRectanglePixel(grey, origin, columnStep, rowStep, inverse, i, j, stride,
                            [&](uint8_t t) {
                              ++inside;
                              if (t <= limit.ink) ++ink;
                            });
      float& fill = cells.printFill[static_cast<size_t>(CellDecisions::Index(i, j))];
      if (inside > 0)
        fill = std::max(fill,
                        static_cast<float>(static_cast<double>(ink) / static_cast<double>(inside)));
    }
  }
  return limit;
}

}  // namespace tessaro
