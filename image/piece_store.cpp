#include "image/piece_store.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "base/rounding.h"
#include "image/trace.h"

namespace tessaro {

namespace {

RealPoint Position(const ContourNode& node) { return {node.x / 2.0, node.y / 2.0}; }

}  // namespace

void PieceStore::ContourScan(const Scan& scan, const YieldFn& yield) {
  if (!scan.IsProper()) {
    // Rejected bytes are never traced: an empty store with no pieces.
    Nodes.assign(1, ContourNode{});
    NodeCount = 0;
    BlackPixelCount = 0;
    Pieces.assign(1, 0);
    return;
  }
  TracePass(*this, scan, false, trace_, yield);
  if (ShowStatistics) {
    // A picture without pixels has no ratio; it is reported as 0 %.
    const double pixels =
        static_cast<double>(scan.ScanWidth) * static_cast<double>(scan.ScanHeight);
    const int64_t percent = pixels > 0.0 ? RoundHalfEven(100.0 * BlackPixelCount / pixels) : 0;
    trace_.Emit(TraceKind::TraceStatistics, {NodeCount, BlackPixelCount, percent});
  }
  const TraceBudget budget = TraceBudgetFor(scan.ScanWidth, scan.ScanHeight);
  auto overBudget = [this] {
    Nodes.assign(1, ContourNode{});
    Nodes.shrink_to_fit();
    NodeCount = 0;
    Pieces.assign(1, 0);
    Pieces.shrink_to_fit();
    return TooManyPiecesError();
  };
  if (UseBudget && NodeCount > budget.maxSegments) throw overBudget();
  Nodes.assign(2 * static_cast<size_t>(NodeCount) + 1, ContourNode{});
  TracePass(*this, scan, true, trace_, yield);
  LinkSegments(*this, yield);
  ListPieces(*this);
  if (UseBudget && PieceCount() > budget.maxPieces) throw overBudget();
}

void PieceStore::FreeScan(Scan& scan) {
  Nodes.clear();
  Nodes.shrink_to_fit();
  scan.Release();
  Pieces.clear();
  Pieces.shrink_to_fit();
}

Jordan PieceStore::PiecePolygon(int32_t p) const {
  Jordan polygon;
  PiecePolygon(p, polygon);
  return polygon;
}

void PieceStore::PiecePolygon(int32_t p, Jordan& polygon) const {
  const int32_t s = Pieces[static_cast<size_t>(p)];
  polygon.clear();
  int32_t c = s;
  do {
    const ContourNode& node = Nodes[static_cast<size_t>(c)];
    polygon.push_back(Position(node));
    c = node.next;
  } while (c != s);
}

void PieceStore::PieceOutline(int32_t p, Jordan& polygon, std::vector<int32_t>& order) const {
  const int32_t s = Pieces[static_cast<size_t>(p)];
  polygon.clear();
  order.clear();
  int32_t c = s;
  do {
    const ContourNode& node = Nodes[static_cast<size_t>(c)];
    polygon.push_back(Position(node));
    order.push_back(c);
    c = node.next;
  } while (c != s);
}

void PieceStore::DrawPiece(Raster& bitmap, int32_t p, Colour colour) const {
  bitmap.SetPenColour(colour);
  const int32_t s = Pieces[static_cast<size_t>(p)];
  // Stored coordinates are never negative, so halving is plain division.
  bitmap.MoveTo(Nodes[static_cast<size_t>(s)].x / 2, Nodes[static_cast<size_t>(s)].y / 2);
  for (int32_t c = Nodes[static_cast<size_t>(s)].next; c != s;
       c = Nodes[static_cast<size_t>(c)].next) {
    bitmap.LineTo(Nodes[static_cast<size_t>(c)].x / 2, Nodes[static_cast<size_t>(c)].y / 2);
  }
}

void PieceStore::DiscardPiece(int32_t p) {
  const int32_t s = Pieces[static_cast<size_t>(p)];
  Nodes[static_cast<size_t>(s)].next = s;
}

bool PieceStore::IsDiscarded(int32_t p) const {
  const int32_t s = Pieces[static_cast<size_t>(p)];
  return Nodes[static_cast<size_t>(s)].next == s;
}

RealPoint PieceStore::PieceStartPoint(int32_t p) const {
  return Position(Nodes[static_cast<size_t>(Pieces[static_cast<size_t>(p)])]);
}

// Cone intersection: from the anchor, the outline may go on as long as every
// further node lies within the tolerance of one straight line through the
// anchor. Each node that passes narrows the cone of admissible slopes
// (lo..hi, as across/along) by the tolerance seen from its distance; the
// node before the first one that falls outside is kept and becomes the next
// anchor.
void PieceStore::CompressPiece(int32_t p) {
  Jordan polygon;
  std::vector<int32_t> order;
  PieceOutline(p, polygon, order);
  CompressPiece(p, polygon, order);
}

void PieceStore::CompressPiece(int32_t p, const Jordan& polygon, std::span<const int32_t> order) {
  if (order.empty() || order.size() != polygon.size() || order[0] != Pieces[static_cast<size_t>(p)])
    throw std::logic_error("CompressPiece: not the outline of the piece");
  const double tolerance = CompressionTolerance;
  const size_t m = order.size();
  auto node = [this](int32_t k) -> ContourNode& { return Nodes[static_cast<size_t>(k)]; };

  size_t a = 0;
  RealPoint anchor = polygon[0];
  int64_t kept = 0, visited = 0;
  bool seeking = true;
  double ux = 0.0, uy = 0.0, reach = 0.0, hi = 0.0, lo = 0.0;
  for (size_t c = 1; c < m; ++c) {
    ++visited;
    if (seeking) {
      const RealPoint pc = polygon[c];
      const double dx = pc.x - anchor.x, dy = pc.y - anchor.y;
      const double len = std::sqrt(dx * dx + dy * dy);
      if (len <= tolerance) continue;
      ux = dx / len;
      uy = dy / len;
      reach = len;
      hi = tolerance / len;
      lo = -tolerance / len;
      seeking = false;
    }
    const RealPoint pq = polygon[c + 1 < m ? c + 1 : 0];
    const double qx = pq.x - anchor.x, qy = pq.y - anchor.y;
    const double along = qx * ux + qy * uy;
    const double across = -qx * uy + qy * ux;
    bool fits = along >= reach;
    double t = 0.0;
    if (fits) {
      t = across / along;
      fits = lo <= t && t <= hi;
    }
    if (fits) {
      const double w = tolerance / along;
      reach = along;
      if (t + w < hi) hi = t + w;
      if (t - w > lo) lo = t - w;
      continue;
    }
    ++kept;
    node(order[a]).next = order[c];
    a = c;
    anchor = polygon[c];
    seeking = true;
  }
  node(order[a]).next = order[0];
  // A discarded piece has no node besides the first: nothing was removed,
  // which is reported as 100 %.
  const int64_t percent =
      visited > 0 ? RoundHalfEven(100.0 * static_cast<double>(kept) / static_cast<double>(visited))
                  : 100;
  trace_.Emit(TraceKind::CompressionLeft, {percent});
}

}  // namespace tessaro
