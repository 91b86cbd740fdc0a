// The cell decisions written the plain way, for comparison with the fast
// ones: every pixel of a cell's bounding box is mapped to (u, v) in grid
// steps and tested one by one. The fast DecideCells must make exactly the
// same counts, hence the same fills and decisions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "reading/cell_decisions.h"

namespace tessaro::testing {

inline bool ReferenceIsBlack(const Scan& scan, int32_t x, int32_t y) {
  // Outside the picture counts as black.
  if (x < 0 || y < 0 || x >= scan.ScanWidth || y >= scan.ScanHeight) return true;
  return scan.PixelIsBlack(x, y);
}

inline CellDecisions ReferenceDecideCells(const Scan& scan, RealPoint origin, RealPoint columnStep,
                                          RealPoint rowStep) {
  CellDecisions cells;
  // Pixel offset d from a cell's centre in grid steps: (u, v) = A^-1 d with
  // A = [columnStep rowStep].
  const double det = columnStep.x * rowStep.y - rowStep.x * columnStep.y;
  const double area = std::abs(det) * kHoleWidthInColumnSteps * kHoleHeightInRowSteps;
  if (!std::isfinite(det) || !(area >= kFewestRectanglePixels) || !scan.IsProper()) return cells;
  const double iuX = rowStep.y / det, iuY = -rowStep.x / det;
  const double ivX = -columnStep.y / det, ivY = columnStep.x / det;
  const double halfU = kHoleWidthInColumnSteps / 2.0;
  const double halfV = kHoleHeightInRowSteps / 2.0;
  const double reachV = halfV + kCapHeightInRowSteps;
  const double reachU = halfU + kFlankWidthInColumnSteps;
  // Half the bounding box of the rectangle, its caps and flanks.
  const double boxX = reachU * std::abs(columnStep.x) + reachV * std::abs(rowStep.x);
  const double boxY = reachU * std::abs(columnStep.y) + reachV * std::abs(rowStep.y);

  for (int i = 0; i < kGridColumns; ++i) {
    for (int j = 0; j < kGridRows; ++j) {
      const double cx = (i * columnStep.x + origin.x) + j * rowStep.x;
      const double cy = (i * columnStep.y + origin.y) + j * rowStep.y;
      int64_t inside = 0, black = 0, core = 0, coreBlack = 0;
      int64_t cap[2] = {0, 0}, capBlack[2] = {0, 0};      // above, below
      int64_t flank[2] = {0, 0}, flankBlack[2] = {0, 0};  // either side
      if (std::isfinite(cx) && std::isfinite(cy) && std::abs(cx) < 1e9 && std::abs(cy) < 1e9) {
        const auto y0 = static_cast<int32_t>(std::floor(cy - boxY - 0.5));
        const auto y1 = static_cast<int32_t>(std::ceil(cy + boxY - 0.5));
        const auto x0 = static_cast<int32_t>(std::floor(cx - boxX - 0.5));
        const auto x1 = static_cast<int32_t>(std::ceil(cx + boxX - 0.5));
        for (int32_t y = y0; y <= y1; ++y) {
          const double dy = y + 0.5 - cy;
          for (int32_t x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - cx;
            const double u = iuX * dx + iuY * dy;
            const double v = ivX * dx + ivY * dy;
            if (std::abs(u) > halfU) {
              if (std::abs(u) <= reachU && std::abs(v) <= halfV) {
                const int side = u < 0 ? 0 : 1;
                ++flank[side];
                if (ReferenceIsBlack(scan, x, y)) ++flankBlack[side];
              }
              continue;
            }
            if (std::abs(v) <= halfV) {
              ++inside;
              const bool isBlack = ReferenceIsBlack(scan, x, y);
              if (isBlack) ++black;
              if (std::abs(u) <= halfU * kCoreShare && std::abs(v) <= halfV * kCoreShare) {
                ++core;
                if (isBlack) ++coreBlack;
              }
            } else if (std::abs(v) <= reachV) {
              const int side = v < 0 ? 0 : 1;
              ++cap[side];
              if (ReferenceIsBlack(scan, x, y)) ++capBlack[side];
            }
          }
        }
      }
      const int k = CellDecisions::Index(i, j);
      const double fill = inside > 0 ? static_cast<double>(black) / inside : 0.0;
      auto capShare = [&](int side) {
        return cap[side] > 0 ? static_cast<double>(capBlack[side]) / cap[side] : 0.0;
      };
      auto flankShare = [&](int side) {
        return flank[side] > 0 ? static_cast<double>(flankBlack[side]) / flank[side] : 0.0;
      };
      // How far a black region goes on past the rectangle: the whiter cap or
      // flank, whichever is blacker.
      const double capFill =
          std::max(std::min(capShare(0), capShare(1)), std::min(flankShare(0), flankShare(1)));
      cells.fill[static_cast<size_t>(k)] = static_cast<float>(fill);
      cells.capFill[static_cast<size_t>(k)] = static_cast<float>(capFill);
      cells.coreFill[static_cast<size_t>(k)] =
          core > 0 ? static_cast<float>(static_cast<double>(coreBlack) / core) : 0.0f;
      const float coreFill = cells.coreFill[static_cast<size_t>(k)];
      cells.punched[static_cast<size_t>(k)] = inside >= kFewestCellPixels && fill >= kPunchedFill &&
                                              coreFill >= kOpenCoreFill && capFill < kClosedCapFill;
    }
  }
  cells.measured = true;
  return cells;
}

}  // namespace tessaro::testing
