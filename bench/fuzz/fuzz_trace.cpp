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

#include "base/trace.h"
#include "image/piece_store.h"
#include "image/raster.h"
#include "image/scan.h"
#include "image/trace.h"
#include "testsupport/reference_trace.h"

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
    case 1:
      PutI32(b, 22, -height);
      break;
    case 2:
      PutI32(b, 18, 0);
      break;
    case 3:
      PutI32(b, 18, -width);
      break;
    case 4:
      PutI32(b, 10, offset + stride);
      break;  // rows pushed past the end
    case 5:
      b.resize(b.size() - 1 - spoil / 16);
      break;  // pixels cut short
    case 6:
      PutI32(b, 22, 0x7FFFFFFF);
      break;
    case 7:
      PutI32(b, 18, 0x7FFFFFFF);
      break;
    case 8:
      PutI32(b, 10, -1 - spoil);
      break;
    default:
      break;
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Trace quiet;
  Scan scan(quiet);
  scan.ShowHeader = true;
  std::vector<uint8_t> bytes = (size > 0 && (data[0] & 1) != 0)
                                   ? Structured(data, size)
                                   : std::vector<uint8_t>(data + (size > 0 ? 1 : 0), data + size);
  scan.LoadScanBytes(std::move(bytes));
  const bool proper = scan.CheckScanHeader();

  PieceStore store(quiet);
  store.ShowStatistics = true;
  store.UseBudget = false;  // the trace itself, whatever the picture holds
  store.ContourScan(scan);
  if (!proper && store.PieceCount() != 0) __builtin_trap();
  if (!proper) return 0;

  if (static_cast<int64_t>(scan.ScanWidth) * scan.ScanHeight <= 64 * 64) {
    const testing::ReferenceTrace plain(scan);
    if (plain.nodes != store.Nodes || plain.pieces != store.Pieces ||
        plain.blackPixels != store.BlackPixelCount)
      __builtin_trap();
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
    if (after.empty() || after.size() > before.size() ||
        !(after.front() == store.PieceStartPoint(p)))
      __builtin_trap();
    store.DrawPiece(raster, p, kRed);
  }
  store.FreeScan(scan);
  return 0;
}
