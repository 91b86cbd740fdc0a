// The traced outlines of a scan as numbered pieces.
//
// Nodes are stored with doubled integer coordinates (a vertex (x, y) is at
// (2x, 2y)); PiecePolygon hands them out in pixels (halved). After a trace,
// node k (1..NodeCount) is the end point of segment k and `next` links the
// nodes of one outline into a cycle; Pieces[p] is the lowest node number of
// piece p. Every outline keeps black on its left (y down): white regions run
// clockwise on the screen, black regions counter-clockwise.
// Index 0 of Nodes and Pieces carries nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/trace.h"
#include "base/types.h"
#include "image/raster.h"
#include "image/scan.h"
#include "image/trace_budget.h"

namespace tessaro {

struct ContourNode {
  int32_t x = 0;
  int32_t y = 0;
  int32_t next = 0;
  friend bool operator==(const ContourNode&, const ContourNode&) = default;
};

// Called during long work so that a window can repaint; may be empty.
using YieldFn = std::function<void()>;

class PieceStore {
 public:
  explicit PieceStore(Trace trace = {}) : trace_(trace) {}

  std::vector<ContourNode> Nodes;
  int32_t NodeCount = 0;
  integers Pieces;
  int32_t BlackPixelCount = 0;
  bool ShowStatistics = false;
  double CompressionTolerance = 1.0 / 3.0;
  // Stop at the trace budget of the scan's size (TooManyPiecesError): after
  // the counting pass, before the segments are stored, and after the pieces
  // are numbered. Off only for tests of the trace itself.
  bool UseBudget = true;

  // Traces the scan (which must be proper; otherwise nothing is traced and
  // the store is empty) in two timed passes, links and numbers the pieces.
  // TooManyPiecesError (the store then empty) when over the trace budget.
  void ContourScan(const Scan& scan, const YieldFn& yield = {});

  // Releases the nodes and pieces and the scan's bytes.
  void FreeScan(Scan& scan);

  int32_t PieceCount() const { return static_cast<int32_t>(Pieces.size()) - 1; }
  Jordan PiecePolygon(int32_t p) const;
  // The same into `polygon` (replacing what it held, keeping its capacity),
  // so that a caller going through many pieces allocates once.
  void PiecePolygon(int32_t p, Jordan& polygon) const;
  void DrawPiece(Raster& bitmap, int32_t p, Colour colour) const;
  void DiscardPiece(int32_t p);
  bool IsDiscarded(int32_t p) const;
  RealPoint PieceStartPoint(int32_t p) const;
  // The same polygon, with the numbers of its nodes in the same order.
  void PieceOutline(int32_t p, Jordan& polygon, std::vector<int32_t>& order) const;
  void CompressPiece(int32_t p);
  // The same for a piece whose outline PieceOutline has just given (the
  // nodes unchanged since): the compression reads them from there instead
  // of walking the nodes again.
  void CompressPiece(int32_t p, const Jordan& polygon, std::span<const int32_t> order);

 private:
  Trace trace_;
};

}  // namespace tessaro
