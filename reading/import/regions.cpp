#include "reading/import/regions.h"

#include <algorithm>
#include <numeric>

namespace tessaro::import {
namespace {

int32_t Find(std::vector<int32_t>& parent, int32_t i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

void Join(std::vector<int32_t>& parent, int32_t a, int32_t b) {
  a = Find(parent, a);
  b = Find(parent, b);
  // The smaller index stays the root, so a region's root is its first run.
  if (a < b)
    parent[static_cast<size_t>(b)] = a;
  else if (b < a)
    parent[static_cast<size_t>(a)] = b;
}

// Joins the runs of each row to those of the row above that touch them,
// side to side or corner to corner (8-connected).
void JoinRows(const std::vector<Run>& runs, std::vector<int32_t>& parent) {
  constexpr int32_t reach = 1;
  size_t above = 0, aboveEnd = 0;  // the runs [above, aboveEnd) of the last row that had any
  size_t i = 0;
  while (i < runs.size()) {
    const int32_t y = runs[i].y;
    size_t end = i;
    while (end < runs.size() && runs[end].y == y) ++end;
    if (aboveEnd > above && runs[above].y == y - 1) {
      size_t a = above;
      for (size_t r = i; r < end; ++r) {
        while (a < aboveEnd && runs[a].x1 + reach <= runs[r].x0) ++a;
        // Run r is still a root of its own: the first run above that touches
        // it gives its root, the others are joined to that.
        int32_t root = -1;
        for (size_t k = a; k < aboveEnd && runs[k].x0 < runs[r].x1 + reach; ++k) {
          if (root < 0) {
            root = Find(parent, static_cast<int32_t>(k));
            parent[r] = root;
          } else {
            Join(parent, static_cast<int32_t>(k), root);
            root = Find(parent, root);
          }
        }
      }
    }
    above = i;
    aboveEnd = end;
    i = end;
  }
}

// Clears the bits of pixels x0 <= x < x1 of a bitmap row (white there).
void ClearBits(uint64_t* row, int32_t x0, int32_t x1) {
  constexpr int32_t kBits = Bitmap::kWordBits;
  for (int32_t x = x0; x < x1;) {
    const int32_t k = x / kBits, end = std::min(x1, (k + 1) * kBits);
    const int32_t n = end - x;
    const uint64_t mask = (n == kBits ? ~uint64_t{0} : ((uint64_t{1} << n) - 1))
                          << (kBits - (end - k * kBits));
    row[k] &= ~mask;
    x = end;
  }
}

}  // namespace

std::vector<Run> WhiteRuns(const BinaryPicture& picture) {
  std::vector<Run> runs;
  const int32_t w = picture.width;
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.white.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    int32_t x = 0;
    while (x < w) {
      while (x < w && !row[x]) ++x;
      if (x == w) break;
      const int32_t x0 = x;
      while (x < w && row[x]) ++x;
      runs.push_back({y, x0, x});
    }
  }
  return runs;
}

std::vector<Run> WhiteRuns(const Bitmap& bitmap) {
  std::vector<Run> runs;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    ForEachWhiteRun(bitmap, y, [&](int32_t x0, int32_t x1) { runs.push_back({y, x0, x1}); });
  return runs;
}

RunLabels LabelRuns(const std::vector<Run>& runs) {
  std::vector<int32_t> parent(runs.size());
  std::iota(parent.begin(), parent.end(), 0);
  JoinRows(runs, parent);
  RunLabels labels;
  labels.label.resize(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    const int32_t root = Find(parent, static_cast<int32_t>(i));
    if (root == static_cast<int32_t>(i))
      labels.label[i] = labels.regions++;
    else
      labels.label[i] = labels.label[static_cast<size_t>(root)];  // the root came first
  }
  return labels;
}

CardRegion RegionAt(const Bitmap& bitmap, int32_t x, int32_t y) {
  CardRegion region;
  const std::vector<Run> runs = WhiteRuns(bitmap);
  const RunLabels labels = LabelRuns(runs);
  int32_t wanted = -1;
  for (size_t i = 0; i < runs.size() && runs[i].y <= y; ++i)
    if (runs[i].y == y && runs[i].x0 <= x && x < runs[i].x1) wanted = labels.label[i];
  if (wanted < 0) return region;

  int32_t left = bitmap.Width(), right = 0, top = bitmap.Height(), bottom = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (labels.label[i] != wanted) continue;
    left = std::min(left, runs[i].x0);
    right = std::max(right, runs[i].x1);
    top = std::min(top, runs[i].y);
    bottom = std::max(bottom, runs[i].y + 1);
    region.pixels += runs[i].x1 - runs[i].x0;
  }
  region.originX = std::max(0, left - 1);
  region.originY = std::max(0, top - 1);
  const int32_t w = std::min(bitmap.Width(), right + 1) - region.originX;
  const int32_t h = std::min(bitmap.Height(), bottom + 1) - region.originY;
  // The window, black but for the region's runs.
  size_t next = 0;
  region.window = Bitmap::Written(w, h, [&](int32_t wy, uint64_t* row) {
    const int32_t y = wy + region.originY;
    std::fill(row, row + (w + Bitmap::kWordBits - 1) / Bitmap::kWordBits, ~uint64_t{0});
    while (next < runs.size() && runs[next].y < y) ++next;
    for (; next < runs.size() && runs[next].y == y; ++next)
      if (labels.label[next] == wanted)
        ClearBits(row, runs[next].x0 - region.originX, runs[next].x1 - region.originX);
  });

  // The trace of the window alone gives the outline of the region alone in
  // the whole picture, moved: the window's margin is black like the rest of
  // the picture round the region, and where the window meets the picture's
  // edge the trace takes the outside as black in both.
  region.outlineArea = LargestOutlineArea(region.window);
  return region;
}

}  // namespace tessaro::import
