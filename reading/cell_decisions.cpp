#include "reading/cell_decisions.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

// Below this many pixel centres a rectangle says nothing about its cell.
constexpr int kFewestPixels = 4;

bool IsBlack(const uint8_t* row, int32_t width, int32_t x) {
  if (row == nullptr || x < 0 || x >= width) return true;  // outside counts as black
  return (row[x / 8] & (0x80u >> (x % 8))) == 0;
}

}  // namespace

int CellDecisions::PunchedCount() const {
  return static_cast<int>(std::count(punched.begin(), punched.end(), true));
}

CellDecisions DecideCells(const Scan& scan, RealPoint origin, RealPoint columnStep,
                          RealPoint rowStep) {
  CellDecisions cells;
  // Pixel offset d from a cell's centre in grid steps: (u, v) = A^-1 d with
  // A = [columnStep rowStep].
  const double det = columnStep.x * rowStep.y - rowStep.x * columnStep.y;
  const double area = std::abs(det) * kHoleWidthInColumnSteps * kHoleHeightInRowSteps;
  if (!std::isfinite(det) || !(area >= kFewestPixels) || !scan.IsProper()) return cells;
  const double iuX = rowStep.y / det, iuY = -rowStep.x / det;
  const double ivX = -columnStep.y / det, ivY = columnStep.x / det;
  const double halfU = kHoleWidthInColumnSteps / 2.0;
  const double halfV = kHoleHeightInRowSteps / 2.0;
  // Half the rectangle's bounding box.
  const double boxX = halfU * std::abs(columnStep.x) + halfV * std::abs(rowStep.x);
  const double boxY = halfU * std::abs(columnStep.y) + halfV * std::abs(rowStep.y);
  const int32_t width = scan.ScanWidth;

  for (int i = 0; i < kGridColumns; ++i) {
    for (int j = 0; j < kGridRows; ++j) {
      const double cx = (i * columnStep.x + origin.x) + j * rowStep.x;
      const double cy = (i * columnStep.y + origin.y) + j * rowStep.y;
      int64_t inside = 0, black = 0;
      if (std::isfinite(cx) && std::isfinite(cy) && std::abs(cx) < 1e9 && std::abs(cy) < 1e9) {
        const auto y0 = static_cast<int32_t>(std::floor(cy - boxY - 0.5));
        const auto y1 = static_cast<int32_t>(std::ceil(cy + boxY - 0.5));
        const auto x0 = static_cast<int32_t>(std::floor(cx - boxX - 0.5));
        const auto x1 = static_cast<int32_t>(std::ceil(cx + boxX - 0.5));
        for (int32_t y = y0; y <= y1; ++y) {
          const uint8_t* row = scan.RowBytes(y);
          const double dy = y + 0.5 - cy;
          for (int32_t x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - cx;
            if (std::abs(iuX * dx + iuY * dy) > halfU || std::abs(ivX * dx + ivY * dy) > halfV)
              continue;
            ++inside;
            if (IsBlack(row, width, x)) ++black;
          }
        }
      }
      const int k = CellDecisions::Index(i, j);
      const double fill = inside > 0 ? static_cast<double>(black) / inside : 0.0;
      cells.fill[static_cast<size_t>(k)] = static_cast<float>(fill);
      cells.punched[static_cast<size_t>(k)] = inside >= kFewestPixels && fill >= kPunchedFill;
    }
  }
  cells.measured = true;
  return cells;
}

}  // namespace tessaro
