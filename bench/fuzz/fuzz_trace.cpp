// libFuzzer target: header check, trace and piece operations on arbitrary
// bytes. Built by bench/fuzz.sh, not by CMake.
//
// The first byte chooses the input's meaning. Even: the bytes are a scan
// file as they stand. Odd: a proper header is built around the rest (so the
// trace gets exercised), with the width, height, pixel offset gap and one
// optional spoiled field taken from the next bytes. Small proper pictures
// are traced a second time the plain way (vertex by vertex, search-based
// linking) and must agree record for record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/piece_store.h"
#include "image/scan.h"
#include "image/trace.h"
#include "numerics/console.h"
#include "numerics/runlog.h"
#include "platform/raster/raster.h"

namespace {

using namespace tessaro;

void PutI32(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

std::vector<uint8_t> Structured(const uint8_t* data, size_t size) {
  auto at = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  const int32_t width = 1 + (at(1) | (at(2) & 1) << 8);  // 1 .. 512
  const int32_t height = 1 + at(3) % 64;
  const int32_t gap = at(4) % 8;
  const uint8_t spoil = at(5);
  const int32_t stride = ((width + 31) / 32) * 4;
  const int32_t offset = 62 + gap;
  std::vector<uint8_t> b(static_cast<size_t>(offset) + static_cast<size_t>(stride) * height, 0);
  // Pixels: the remaining input, repeated; empty input gives all black.
  const size_t first = 6;
  for (size_t i = offset, k = 0; i < b.size(); ++i, ++k) {
    b[i] = size > first ? data[first + k % (size - first)] : 0;
  }
  b[0] = 'B';
  b[1] = 'M';
  PutI32(b, 2, static_cast<int64_t>(b.size()));
  PutI32(b, 10, offset);
  PutI32(b, 14, 40);
  PutI32(b, 18, width);
  PutI32(b, 22, height);
  b[26] = 1;
  b[28] = 1;
  PutI32(b, 38, 11811);
  PutI32(b, 42, 11811);
  PutI32(b, 58, 0xFFFFFF);
  switch (spoil % 16) {
    case 1: PutI32(b, 22, -height); break;
    case 2: PutI32(b, 18, 0); break;
    case 3: PutI32(b, 18, -width); break;
    case 4: PutI32(b, 10, offset + stride); break;         // rows pushed past the end
    case 5: b.resize(b.size() - 1 - spoil / 16); break;     // pixels cut short
    case 6: PutI32(b, 22, 0x7FFFFFFF); break;
    case 7: PutI32(b, 18, 0x7FFFFFFF); break;
    case 8: PutI32(b, 10, -1 - spoil); break;
    default: break;
  }
  return b;
}

// The plain trace, for comparison.
void Reference(const Scan& scan, std::vector<ContourNode>& nodes, integers& pieces, int32_t& black) {
  nodes.assign(1, ContourNode{});
  black = 0;
  for (int32_t y = 0; y <= scan.ScanHeight; ++y) {
    for (int32_t x = 0; x <= scan.ScanWidth; ++x) {
      const int code = BlockCode(scan, x, y);
      if (x < scan.ScanWidth && y < scan.ScanHeight && scan.PixelIsBlack(x, y)) ++black;
      for (int k = 0; k < SegmentTable[code].count; ++k) {
        const IntPoint s = MidpointPosition(SegmentTable[code].segments[k].start, x, y);
        const IntPoint e = MidpointPosition(SegmentTable[code].segments[k].end, x, y);
        nodes.push_back({s.x, s.y, 0});
        nodes.push_back({e.x, e.y, 0});
      }
    }
  }
  const int32_t n = static_cast<int32_t>(nodes.size() / 2);
  auto same = [](const ContourNode& a, const ContourNode& b) { return a.x == b.x && a.y == b.y; };
  for (int32_t i = 1; i <= n; ++i) {
    if (nodes[2 * i - 1].next > 0 && nodes[2 * i].next > 0) continue;
    for (int32_t j = i + 1; j <= n; ++j) {
      bool matched = false;
      if (same(nodes[2 * i], nodes[2 * j - 1])) {
        nodes[2 * i].next = j;
        nodes[2 * j - 1].next = i;
        matched = true;
      }
      if (same(nodes[2 * j], nodes[2 * i - 1])) {
        nodes[2 * j].next = i;
        nodes[2 * i - 1].next = j;
        matched = true;
      }
      if (matched && nodes[2 * i - 1].next != 0 && nodes[2 * i].next != 0) break;
    }
  }
  for (int32_t k = 1; k <= n; ++k) nodes[k] = nodes[2 * k];
  std::vector<uint8_t> flag(static_cast<size_t>(n) + 1, 0);
  pieces.assign(1, 0);
  for (int32_t k = 1; k <= n; ++k) {
    if (flag[k]) continue;
    pieces.push_back(k);
    for (int32_t c = k; !flag[c]; c = nodes[c].next) flag[c] = 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NullConsole quiet;
  RunLog log(quiet);
  Scan scan(quiet);
  scan.ShowHeader = true;
  std::vector<uint8_t> bytes = (size > 0 && (data[0] & 1) != 0)
                                   ? Structured(data, size)
                                   : std::vector<uint8_t>(data + (size > 0 ? 1 : 0), data + size);
  scan.ScanFileSize = static_cast<int32_t>(bytes.size());
  scan.ScanBytes = std::move(bytes);
  const bool proper = scan.CheckScanHeader();

  PieceStore store(quiet, log);
  store.ShowStatistics = true;
  store.ContourScan(scan);
  if (!proper && store.PieceCount() != 0) __builtin_trap();
  if (!proper) return 0;

  if (static_cast<int64_t>(scan.ScanWidth) * scan.ScanHeight <= 64 * 64) {
    std::vector<ContourNode> nodes;
    integers pieces;
    int32_t black = 0;
    Reference(scan, nodes, pieces, black);
    if (nodes != store.Nodes || pieces != store.Pieces || black != store.BlackPixelCount) __builtin_trap();
  }

  Raster raster(scan.ScanWidth > 0 ? std::min(scan.ScanWidth, 600) : 0,
                scan.ScanHeight > 0 ? std::min(scan.ScanHeight, 80) : 0);
  for (int32_t p = 1; p <= store.PieceCount(); ++p) {
    const Jordan before = store.PiecePolygon(p);
    if (before.size() < 4) __builtin_trap();
    if (p % 3 == 0) {
      store.DiscardPiece(p);
      if (!store.IsDiscarded(p)) __builtin_trap();
    }
    store.CompressPiece(p);
    const Jordan after = store.PiecePolygon(p);
    if (after.empty() || after.size() > before.size() || !(after.front() == store.PieceStartPoint(p))) __builtin_trap();
    store.DrawPiece(raster, p, kRed);
  }
  store.FreeScan(scan);
  return 0;
}
