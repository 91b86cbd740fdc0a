// Contour tracing: the outlines between black and white pixels as cycles of
// nodes in the store's `Nodes`.
//
// At every vertex (x, y), 0 <= x <= ScanWidth, 0 <= y <= ScanHeight, the four
// pixels that meet there give a block code (top-left 8, top-right 4,
// bottom-left 2, bottom-right 1 when black; pixels outside the picture count
// as black). SegmentTable places one or two oriented segments between the
// midpoints of the block's pixel edges, black always on the left (y down).
// Positions are stored doubled: vertex (x, y) at (2x, 2y), its midpoints
// T (2x, 2y-1), B (2x, 2y+1), L (2x-1, 2y), R (2x+1, 2y).
//
// A trace is TracePass(false) (counts), sizing Nodes to 2*NodeCount + 1 zero
// records, TracePass(true) (records 2s-1 / 2s = start / end of segment s, in
// raster order of the vertices), LinkSegments, ListPieces. PieceStore's
// ContourScan runs them in that order.
#pragma once

#include <cstdint>

#include "base/trace.h"
#include "image/piece_store.h"
#include "image/scan.h"

namespace tessaro {

enum class Midpoint : uint8_t { T, B, L, R };

struct SegmentSpec {
  Midpoint start;
  Midpoint end;
};

struct SegmentRow {
  int count;
  SegmentSpec segments[2];
};

// Indexed by block code; segments in the order they are placed.
inline constexpr SegmentRow SegmentTable[16] = {
    {0, {}},
    {1, {{Midpoint::R, Midpoint::B}}},
    {1, {{Midpoint::B, Midpoint::L}}},
    {1, {{Midpoint::R, Midpoint::L}}},
    {1, {{Midpoint::T, Midpoint::R}}},
    {1, {{Midpoint::T, Midpoint::B}}},
    {2, {{Midpoint::T, Midpoint::L}, {Midpoint::B, Midpoint::R}}},
    {1, {{Midpoint::T, Midpoint::L}}},
    {1, {{Midpoint::L, Midpoint::T}}},
    {2, {{Midpoint::R, Midpoint::T}, {Midpoint::L, Midpoint::B}}},
    {1, {{Midpoint::B, Midpoint::T}}},
    {1, {{Midpoint::R, Midpoint::T}}},
    {1, {{Midpoint::L, Midpoint::R}}},
    {1, {{Midpoint::L, Midpoint::B}}},
    {1, {{Midpoint::B, Midpoint::R}}},
    {0, {}},
};

// Stored (doubled) position of midpoint m of vertex (x, y).
constexpr IntPoint MidpointPosition(Midpoint m, int32_t x, int32_t y) {
  switch (m) {
    case Midpoint::T:
      return {2 * x, 2 * y - 1};
    case Midpoint::B:
      return {2 * x, 2 * y + 1};
    case Midpoint::L:
      return {2 * x - 1, 2 * y};
    case Midpoint::R:
      return {2 * x + 1, 2 * y};
  }
  return {};
}

// Block code 0..15 of vertex (x, y), pixel by pixel through PixelIsBlack
// (the definition the whole-word passes below agree with).
int BlockCode(const Scan& scan, int32_t x, int32_t y);

// One timed pass over all vertices (StopwatchStart, then ContouringPassI or
// ContouringPassII). Sets NodeCount and BlackPixelCount; with record it
// also writes the segment records, which needs Nodes sized by a pass without
// record over the same scan. Works on 64 pixels of two rows at a time and
// skips vertices whose four pixels are alike. Calls yield once per vertex
// row. Throws TessaroError when the segments would not fit 32-bit node
// numbers; a scan that is not proper traces as empty.
void TracePass(PieceStore& store, const Scan& scan, bool record, Trace trace,
               const YieldFn& yield = {});

// Links the end of every segment to the segment that starts there and
// compacts: node k becomes the end point of segment k, its next the segment
// that follows. Linear: every midpoint on an outline is met by exactly two
// segments, of the same vertex row (left/right midpoints) or of two adjacent
// rows (top/bottom midpoints), so a slot per midpoint column suffices.
// Calls yield every few thousand segments.
void LinkSegments(PieceStore& store, const YieldFn& yield = {});

// Numbers the cycles in the order of their lowest node: Pieces[p] is the
// first node of piece p.
void ListPieces(PieceStore& store);

}  // namespace tessaro
