#include "image/trace.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"

namespace tessaro {

namespace {

// Offsets of the stored start and end positions from (2x, 2y), per block
// code and segment.
struct SegmentOffsets {
  int8_t sx, sy, ex, ey;
};

constexpr IntPoint Offset(Midpoint m) { return MidpointPosition(m, 0, 0); }

struct OffsetTable {
  SegmentOffsets seg[16][2];
  int count[16];
};

constexpr OffsetTable MakeOffsetTable() {
  OffsetTable t{};
  for (int c = 0; c < 16; ++c) {
    t.count[c] = SegmentTable[c].count;
    for (int k = 0; k < SegmentTable[c].count; ++k) {
      const IntPoint s = Offset(SegmentTable[c].segments[k].start);
      const IntPoint e = Offset(SegmentTable[c].segments[k].end);
      t.seg[c][k] = {static_cast<int8_t>(s.x), static_cast<int8_t>(s.y), static_cast<int8_t>(e.x),
                     static_cast<int8_t>(e.y)};
    }
  }
  return t;
}

constexpr OffsetTable kOffsets = MakeOffsetTable();

// One picture row as "black" bits in 64-bit words, in the bitmap's order
// (the most significant bit of word i is pixel 64 i), with one word more
// than a bitmap row when the width is a multiple of 64, so that the vertex
// right of the last pixel has its word. The bits of the pixels from
// ScanWidth on are set: right of the picture everything counts as black.
class BlackRow {
 public:
  explicit BlackRow(int32_t width)
      : width_(width), words_(static_cast<size_t>(width) / Bitmap::kWordBits + 1) {}

  size_t WordCount() const { return words_.size(); }
  const uint64_t* Words() const { return words_.data(); }

  void SetOutside() { std::fill(words_.begin(), words_.end(), ~uint64_t{0}); }

  // A bitmap row (its padding bits 0) with the pixels beyond it black.
  void Load(std::span<const uint64_t> row) {
    std::copy(row.begin(), row.end(), words_.begin());
    const size_t lastWord = static_cast<size_t>(width_) / Bitmap::kWordBits;
    const unsigned used = static_cast<unsigned>(width_) % Bitmap::kWordBits;
    words_[lastWord] |= used == 0 ? ~uint64_t{0} : (~uint64_t{0} >> used);
  }

 private:
  int32_t width_;
  std::vector<uint64_t> words_;
};

// Upper bound of segment numbers: 2 * NodeCount + 1 records must be
// addressable with 32-bit node numbers.
constexpr int64_t kMaxSegments = (std::numeric_limits<int32_t>::max() - 1) / 2;

}  // namespace

int BlockCode(const Scan& scan, int32_t x, int32_t y) {
  auto black = [&scan](int32_t px, int32_t py) {
    if (px < 0 || py < 0 || px >= scan.ScanWidth || py >= scan.ScanHeight) return true;
    return scan.PixelIsBlack(px, py);
  };
  return (black(x - 1, y - 1) ? 8 : 0) | (black(x, y - 1) ? 4 : 0) | (black(x - 1, y) ? 2 : 0) |
         (black(x, y) ? 1 : 0);
}

// Word by word over two pixel rows, the top row (y - 1) and the bottom row
// (y) of vertex row y. For the vertices of word i, bit b stands for vertex
// x = 64 i + b (from the most significant end): its top-right and
// bottom-right pixels are bit b of the rows, its top-left and bottom-left
// pixels bit b of the rows shifted by one pixel (pixel -1 is black). A vertex
// whose four bits are equal has no segment; the others are visited one by
// one in ascending x, which keeps the raster order of the per-vertex
// definition. Only the counting pass needs no per-vertex work at all: a
// vertex carries two segments exactly when its block is diagonal.
void TracePass(PieceStore& store, const Scan& scan, bool record, Trace trace,
               const YieldFn& yield) {
  trace.Emit(TraceKind::StopwatchStart);
  const int32_t width = scan.ScanWidth;
  const int32_t height = scan.ScanHeight;
  int64_t segments = 0;
  int64_t blackPixels = 0;
  const bool traceable = scan.IsProper() && width > 0 && height > 0;
  // A picture without pixels is all outside: every block is black, so there
  // is no segment and no row worth visiting.
  if (traceable) {
    const size_t recordsAvailable = store.Nodes.size();
    if (record && recordsAvailable < 1) throw std::logic_error("TracePass: Nodes not sized");
    BlackRow rowA(width), rowB(width);
    BlackRow* top = &rowA;
    BlackRow* bottom = &rowB;
    bottom->SetOutside();  // becomes the top of vertex row 0
    const size_t nw = rowA.WordCount();
    const Bitmap& pixels = scan.Pixels();
    ContourNode* nodes = store.Nodes.data();
    for (int32_t y = 0; y <= height; ++y) {
      if (yield) yield();
      std::swap(top, bottom);
      if (y < height) {
        bottom->Load(pixels.Row(y));
        blackPixels += pixels.BlackCount(y, 0, width);
      } else {
        bottom->SetOutside();
      }
      const uint64_t* tw = top->Words();
      const uint64_t* bw = bottom->Words();
      uint64_t carryT = 1, carryB = 1;  // pixel -1 of both rows
      const int32_t y2 = 2 * y;
      for (size_t i = 0; i < nw; ++i) {
        const uint64_t tr = tw[i], br = bw[i];
        const uint64_t tl = (tr >> 1) | (carryT << 63);
        const uint64_t bl = (br >> 1) | (carryB << 63);
        carryT = tr & 1;
        carryB = br & 1;
        uint64_t active = (tl ^ tr) | (tl ^ bl) | (tl ^ br);
        if (active == 0) continue;
        if (!record) {
          const uint64_t diagonal = (tl ^ tr) & ~(tl ^ br) & ~(tr ^ bl);
          segments += CountOnes(active) + CountOnes(diagonal);
          continue;
        }
        while (active != 0) {
          const int b = std::countl_zero(active);
          const int shift = 63 - b;
          active &= ~(uint64_t{1} << shift);
          const int code = static_cast<int>(((tl >> shift) & 1) << 3 | ((tr >> shift) & 1) << 2 |
                                            ((bl >> shift) & 1) << 1 | ((br >> shift) & 1));
          const int32_t x2 = 2 * static_cast<int32_t>(i * 64 + static_cast<size_t>(b));
          for (int k = 0; k < kOffsets.count[code]; ++k) {
            ++segments;
            if (static_cast<size_t>(2 * segments) >= recordsAvailable) {
              throw std::logic_error("TracePass: more segments than the counting pass found");
            }
            const SegmentOffsets& o = kOffsets.seg[code][k];
            nodes[2 * segments - 1] = {x2 + o.sx, y2 + o.sy, 0};
            nodes[2 * segments] = {x2 + o.ex, y2 + o.ey, 0};
          }
        }
      }
      if (segments > kMaxSegments) {
        throw TessaroError("Contour trace: more than " + std::to_string(kMaxSegments) +
                           " segments");
      }
    }
  }
  store.NodeCount = static_cast<int32_t>(segments);
  store.BlackPixelCount = static_cast<int32_t>(blackPixels);  // at most width * height < 2^31
  trace.Emit(record ? TraceKind::ContouringPassII : TraceKind::ContouringPassI);
}

void LinkSegments(PieceStore& store, const YieldFn& yield) {
  const int32_t n = store.NodeCount;
  std::vector<ContourNode>& nodes = store.Nodes;
  if (n <= 0) return;
  if (nodes.size() < 2 * static_cast<size_t>(n) + 1)
    throw std::logic_error("LinkSegments: Nodes too short");

  int32_t maxX = 0;
  for (size_t r = 1; r <= 2 * static_cast<size_t>(n); ++r) maxX = std::max(maxX, nodes[r].x);
  // A slot per midpoint column: +i when the end of segment i lies there and
  // its partner has not come yet, -i for the start of segment i, 0 empty.
  // Left/right midpoints (odd x) are met twice within one vertex row; top/
  // bottom midpoints (odd y) by two adjacent rows, so their slots alternate
  // by the parity of the midpoint row to keep two rows apart.
  const size_t columns = static_cast<size_t>(maxX) / 2 + 1;
  std::vector<int32_t> across(columns, 0);
  std::vector<int32_t> down[2] = {std::vector<int32_t>(columns, 0),
                                  std::vector<int32_t>(columns, 0)};

  auto meet = [&nodes](int32_t& slot, int32_t seg, bool isStart) {
    const int32_t here = isStart ? -seg : seg;
    if (slot == 0) {
      slot = here;
      return;
    }
    const int32_t other = slot;
    slot = 0;
    if (other > 0 && isStart) {  // end of other -> start of seg
      nodes[2 * static_cast<size_t>(other)].next = seg;
      nodes[2 * static_cast<size_t>(seg) - 1].next = other;
    } else if (other < 0 && !isStart) {  // end of seg -> start of -other
      nodes[2 * static_cast<size_t>(seg)].next = -other;
      nodes[2 * static_cast<size_t>(-other) - 1].next = seg;
    } else {
      throw std::logic_error("LinkSegments: two segments start or end at the same midpoint");
    }
  };
  auto touch = [&](const ContourNode& m, int32_t seg, bool isStart) {
    if ((m.x & 1) != 0) {
      meet(across[static_cast<size_t>(m.x) / 2], seg, isStart);
    } else {
      meet(down[(m.y / 2) & 1][static_cast<size_t>(m.x) / 2], seg, isStart);
    }
  };
  for (int32_t i = 1; i <= n; ++i) {
    if (yield && (i & 4095) == 0) yield();
    touch(nodes[2 * static_cast<size_t>(i) - 1], i, true);
    touch(nodes[2 * static_cast<size_t>(i)], i, false);
  }
  // Compaction: record 2k is read before step 2k overwrites it.
  for (size_t k = 1; k <= static_cast<size_t>(n); ++k) {
    nodes[k] = nodes[2 * k];
    if (nodes[k].next <= 0) throw std::logic_error("LinkSegments: an outline does not close");
  }
}

void ListPieces(PieceStore& store) {
  const int32_t n = store.NodeCount;
  integers pieces{0};
  std::vector<uint8_t> seen(static_cast<size_t>(std::max(n, 0)) + 1, 0);
  for (int32_t k = 1; k <= n; ++k) {
    if (seen[static_cast<size_t>(k)] != 0) continue;
    pieces.push_back(k);
    for (int32_t c = k; seen[static_cast<size_t>(c)] == 0;
         c = store.Nodes[static_cast<size_t>(c)].next) {
      seen[static_cast<size_t>(c)] = 1;
    }
  }
  store.Pieces = std::move(pieces);
}

}  // namespace tessaro
