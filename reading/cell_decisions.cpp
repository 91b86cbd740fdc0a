#include "reading/cell_decisions.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

// Rows of a cell's box at least this wide are counted by spans: below it
// (about 300 dpi) testing each pixel centre costs less than finding the
// dozen crossings of a row (measured by bench/cell_cost: about 2.4 ns a
// pixel against 50 ns a row).
constexpr int32_t kSpansFromWidth = 22;

// Pixel (x, y); outside the picture counts as black.
bool IsBlack(const Bitmap& pixels, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= pixels.Width() || y >= pixels.Height()) return true;
  return pixels.Pixel(x, y);
}

// Pixels x0..x1 of one scan row, inclusive; empty when a > b.
struct Span {
  int32_t a = 0;
  int32_t b = -1;
};

Span Meet(Span p, Span q) { return {std::max(p.a, q.a), std::min(p.b, q.b)}; }

// The black pixels of row y in span s, counted a word at a time by the
// bitmap; pixels outside the picture count black.
inline int64_t BlackIn(const Bitmap& pixels, int32_t y, Span s) {
  if (s.a > s.b) return 0;
  const int64_t all = int64_t{s.b} - s.a + 1;
  if (y < 0 || y >= pixels.Height()) return all;
  const int32_t a = std::max(s.a, 0), b = std::min(s.b, pixels.Width() - 1);
  if (a > b) return all;
  return all - (int64_t{b} - a + 1) + pixels.BlackCount(y, a, b + 1);
}

// One grid coordinate along a scan row: f(x) = slope * (x + 0.5 - cx) + offset,
// evaluated exactly as the pixel-by-pixel rule does, so the spans found here
// hold the very pixels that rule takes. f is monotone in x (each rounding
// step is), so a threshold t splits the row x0..x1 once. When f at both ends
// of the row lies on one side of t the split is trivial; otherwise it lies at
// the pixel centre after the crossing x = cx - 0.5 + (t - offset) / slope:
// where the crossing lies clear of a pixel centre its rounding up is the
// split, where it lies near one (or f is too flat for the crossing to be
// trusted) the pixels beside it are tested.
class RowCoordinate {
 public:
  // inverse: 1 / slope, 0 for a flat f.
  RowCoordinate(double slope, double inverse, double offset, double cx, int32_t x0, int32_t x1)
      : slope_(slope), inverse_(inverse), offset_(offset), cx_(cx), x0_(x0), x1_(x1) {
    const double first = At(x0), last = At(x1);
    low_ = std::min(first, last);
    high_ = std::max(first, last);
  }

  // The pixels where f(x) >= t (or f(x) <= t), and the rest of the row.
  struct Split {
    Span holds, rest;
  };
  [[gnu::always_inline]] Split AtLeast(double t) const {
    if (low_ >= t) return {All(), {}};
    if (high_ < t) return {{}, All()};
    return Divide(Boundary(t, false), slope_ > 0);
  }
  [[gnu::always_inline]] Split AtMost(double t) const {
    if (high_ <= t) return {All(), {}};
    if (low_ > t) return {{}, All()};
    return Divide(Boundary(t, true), slope_ < 0);
  }

 private:
  // A crossing this close to a pixel centre (in pixels) is checked: the
  // rounding errors of f and of the crossing are far below it as long as f
  // is at least kSteep steep (grid steps per pixel).
  static constexpr double kClear = 1e-3;
  static constexpr double kSteep = 1e-6;
  static constexpr double kLift = 4294967296.0;

  double At(int32_t x) const {
    const double dx = x + 0.5 - cx_;
    return slope_ * dx + offset_;
  }
  Span All() const { return {x0_, x1_}; }

  // The row split before pixel c; the part that holds is the upper one when
  // rising.
  Split Divide(int32_t c, bool rising) const {
    const Span lower{x0_, c - 1}, upper{c, x1_};
    return rising ? Split{upper, lower} : Split{lower, upper};
  }

  // The first pixel on the upper side of threshold t (atMost: of f <= t,
  // else of f >= t); f crosses t within the row, so f is not flat.
  [[gnu::always_inline]] int32_t Boundary(double t, bool atMost) const {
    const double guess = std::clamp(cx_ - 0.5 + (t - offset_) * inverse_, x0_ - 0.5, x1_ + 1.5);
    // floor through a conversion of a positive number (x0, x1 lie within 2^31)
    const int64_t below = static_cast<int64_t>(guess + kLift) - static_cast<int64_t>(kLift);
    const double fraction = guess - static_cast<double>(below);  // 0 .. 1
    const auto up = static_cast<int32_t>(std::clamp<int64_t>(below + 1, x0_, x1_ + int64_t{1}));
    if (fraction > kClear && fraction < 1 - kClear && std::abs(slope_) >= kSteep) return up;
    return Checked(up, t, atMost);
  }

  // The same, found by testing pixels from the guess up.
  [[gnu::noinline]] int32_t Checked(int32_t x, double t, bool atMost) const {
    const bool rising = atMost ? slope_ < 0 : slope_ > 0;
    auto ok = [&](int32_t at) { return atMost ? At(at) <= t : At(at) >= t; };
    if (rising) {  // first pixel where ok holds
      while (x > x0_ && ok(x - 1)) --x;
      while (x <= x1_ && !ok(x)) ++x;
    } else {  // first pixel where ok fails
      while (x > x0_ && !ok(x - 1)) --x;
      while (x <= x1_ && ok(x)) ++x;
    }
    return x;
  }

  double slope_, inverse_, offset_, cx_;
  int32_t x0_, x1_;
  double low_ = 0.0, high_ = 0.0;  // f's range over the row
};

}  // namespace

int CellDecisions::PunchedCount() const {
  return static_cast<int>(std::count(punched.begin(), punched.end(), true));
}

bool CellDecisions::SurelyPunched(int i, int j) const {
  return Punched(i, j) && Fill(i, j) >= kSurelyOpenFill && CoreFill(i, j) >= kSurelyOpenCore &&
         CapFill(i, j) < kSurelyEndedCap;
}

double CellDecisions::PrintedShare() const {
  if (!measured) return 0.0;
  int open = 0, printed = 0;
  for (size_t k = 0; k < punched.size(); ++k) {
    if (punched[k]) continue;
    ++open;
    if (fill[k] >= kPrintFill) ++printed;
  }
  return open > 0 ? static_cast<double>(printed) / open : 0.0;
}

bool CellDecisions::Settled(int i, int j) const {
  if (Punched(i, j)) return SurelyPunched(i, j);
  return Fill(i, j) < kSurelyShutFill || CapFill(i, j) >= kSurelyRunOnCap;
}

CellDecisions DecideCells(const Scan& scan, RealPoint origin, RealPoint columnStep,
                          RealPoint rowStep) {
  CellDecisions cells;
  // Pixel offset d from a cell's centre in grid steps: (u, v) = A^-1 d with
  // A = [columnStep rowStep].
  const double det = columnStep.x * rowStep.y - rowStep.x * columnStep.y;
  const double area = std::abs(det) * kHoleWidthInColumnSteps * kHoleHeightInRowSteps;
  if (!std::isfinite(det) || !(area >= kFewestRectanglePixels) || !scan.IsProper()) return cells;
  const double iuX = rowStep.y / det, iuY = -rowStep.x / det;
  const double ivX = -columnStep.y / det, ivY = columnStep.x / det;
  const double inverseUX = iuX != 0.0 ? 1.0 / iuX : 0.0;
  const double inverseVX = ivX != 0.0 ? 1.0 / ivX : 0.0;
  const double halfU = kHoleWidthInColumnSteps / 2.0;
  const double halfV = kHoleHeightInRowSteps / 2.0;
  const double reachV = halfV + kCapHeightInRowSteps;
  const double reachU = halfU + kFlankWidthInColumnSteps;
  const double coreU = halfU * kCoreShare, coreV = halfV * kCoreShare;
  // Half the bounding box of the rectangle, its caps and flanks.
  const double boxX = reachU * std::abs(columnStep.x) + reachV * std::abs(rowStep.x);
  const double boxY = reachU * std::abs(columnStep.y) + reachV * std::abs(rowStep.y);
  const Bitmap& pixels = scan.Pixels();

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
        // Most cells of a card are blank: a box wholly inside the picture and
        // white throughout has no black pixel to count, and its cell keeps
        // the zero fills and "not punched" it starts with.
        if (x0 >= 0 && x1 < pixels.Width() && y0 >= 0 && y1 < pixels.Height()) {
          bool blank = true;
          for (int32_t y = y0; y <= y1 && blank; ++y) blank = pixels.BlackCount(y, x0, x1 + 1) == 0;
          if (blank) continue;
        }
        if (x1 - x0 < kSpansFromWidth) {
          // Short rows: test each pixel centre (the spans' rule, pixel by pixel).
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
                  if (IsBlack(pixels, x, y)) ++flankBlack[side];
                }
                continue;
              }
              if (std::abs(v) <= halfV) {
                ++inside;
                const bool isBlack = IsBlack(pixels, x, y);
                if (isBlack) ++black;
                if (std::abs(u) <= coreU && std::abs(v) <= coreV) {
                  ++core;
                  if (isBlack) ++coreBlack;
                }
              } else if (std::abs(v) <= reachV) {
                const int side = v < 0 ? 0 : 1;
                ++cap[side];
                if (IsBlack(pixels, x, y)) ++capBlack[side];
              }
            }
          }
        } else {
          for (int32_t y = y0; y <= y1; ++y) {
            // Adds span s to a pixel count and its black pixels to another.
            auto add = [&](Span s, int64_t & count, int64_t & blackPixels)
                __attribute__((always_inline)) {
              if (s.a > s.b) return;
              count += int64_t{s.b} - s.a + 1;
              blackPixels += BlackIn(pixels, y, s);
            };
            const double dy = y + 0.5 - cy;
            const RowCoordinate u(iuX, inverseUX, iuY * dy, cx, x0, x1);
            const RowCoordinate v(ivX, inverseVX, ivY * dy, cx, x0, x1);
            // Along the column: the rectangle's rows and its caps beyond.
            const auto vLower = v.AtLeast(-halfV), vUpper = v.AtMost(halfV);
            const Span vReach = Meet(v.AtLeast(-reachV).holds, v.AtMost(reachV).holds);
            if (vReach.a > vReach.b) continue;
            const Span vIn = Meet(vLower.holds, vUpper.holds);
            // Across: the rectangle's columns and its flanks beyond.
            const auto uLower = u.AtLeast(-halfU), uUpper = u.AtMost(halfU);
            const Span uIn = Meet(uLower.holds, uUpper.holds);
            if (vIn.a <= vIn.b) {
              const Span in = Meet(uIn, vIn);
              add(in, inside, black);
              const Span mid = Meet(in, Meet(Meet(u.AtLeast(-coreU).holds, u.AtMost(coreU).holds),
                                             Meet(v.AtLeast(-coreV).holds, v.AtMost(coreV).holds)));
              add(mid, core, coreBlack);
              const Span uReach = Meet(u.AtLeast(-reachU).holds, u.AtMost(reachU).holds);
              const Span flanks[2] = {Meet(Meet(uReach, uLower.rest), vIn),
                                      Meet(Meet(uReach, uUpper.rest), vIn)};
              for (int side = 0; side < 2; ++side) add(flanks[side], flank[side], flankBlack[side]);
            }
            const Span caps[2] = {Meet(Meet(vReach, vLower.rest), uIn),
                                  Meet(Meet(vReach, vUpper.rest), uIn)};
            for (int side = 0; side < 2; ++side) add(caps[side], cap[side], capBlack[side]);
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

void AcceptScreenedHoles(CellDecisions& cells, const punten& holeCells) {
  if (!cells.measured) return;
  for (size_t k = 1; k < holeCells.size(); ++k) {
    const IntPoint c = holeCells[k];
    if (c.x < 1 || c.x > kGridColumns || c.y < 1 || c.y > kGridRows) continue;
    const auto at = static_cast<size_t>(CellDecisions::Index(c.x - 1, c.y - 1));
    if (cells.fill[at] >= kPunchedFill) cells.punched[at] = true;
  }
}

CellDecisions HalfTurned(const CellDecisions& cells) {
  CellDecisions turned = cells;
  for (int i = 0; i < kGridColumns; ++i) {
    for (int j = 0; j < kGridRows; ++j) {
      const auto from = static_cast<size_t>(CellDecisions::Index(i, j));
      const auto to =
          static_cast<size_t>(CellDecisions::Index(kGridColumns - 1 - i, kGridRows - 1 - j));
      turned.fill[to] = cells.fill[from];
      turned.capFill[to] = cells.capFill[from];
      turned.coreFill[to] = cells.coreFill[from];
      turned.punched[to] = cells.punched[from];
    }
  }
  return turned;
}

}  // namespace tessaro
