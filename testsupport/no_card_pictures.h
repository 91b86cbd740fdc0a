// Pictures that hold no card, as coverage functions (1 light, 0 dark) for
// HandMadeCoverage: the import and the reader must say there is no card.
#pragma once

#include <cstdint>

namespace tessaro::testing {

// A bar chart as an office program draws it: white page, black axes, grid
// lines and bars of several heights, a framed legend.
inline double Chart(int32_t x, int32_t y) {
  const int32_t left = 120, bottom = 1000, top = 80, right = 1500;
  const bool axis = (x >= left - 4 && x < left && y >= top && y < bottom + 4) ||
                    (y >= bottom && y < bottom + 4 && x >= left - 4 && x < right);
  const bool grid = x >= left && x < right && y >= top && y < bottom && (bottom - y) % 150 == 0;
  bool bar = false;
  const int heights[] = {300, 720, 510, 860, 140, 620};
  for (int i = 0; i < 6; ++i) {
    const int32_t x0 = left + 60 + i * 220;
    if (x >= x0 && x < x0 + 120 && y < bottom && y >= bottom - heights[i]) bar = true;
  }
  const bool legend = x >= 1200 && x < 1450 && y >= 100 && y < 220 &&
                      (x < 1203 || x >= 1447 || y < 103 || y >= 217);
  return (axis || grid || bar || legend) ? 0.0 : 1.0;
}

inline double AllWhite(int32_t, int32_t) { return 1.0; }

inline double Noise(int32_t x, int32_t y) {
  // A fixed hash of the position: the same picture on every run.
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xFFFF) / 65535.0;
}

}  // namespace tessaro::testing
