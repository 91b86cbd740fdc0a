#include "reading/cell_decisions.h"

#include "reading/cell_coverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace tessaro {

namespace {

// Boxes that are not read through a window (below): rows at least this wide
// are counted by spans; below it (about 300 dpi) testing each pixel centre
// costs less than finding the dozen crossings of a row afresh. A windowed
// box always counts spans, whose crossings it carries from row to row.
constexpr int32_t kSpansFromWidth = 22;

// floor(v) and ceil(v) of a finite |v| below 2^31, through a conversion:
// a build for any x86-64 (without SSE4.1) has no one instruction for
// std::floor and std::ceil, and makes them a sequence three times as long.
inline int32_t FloorToInt(double v) {
  const auto t = static_cast<int64_t>(v);  // towards zero
  return static_cast<int32_t>(t - (static_cast<double>(t) > v ? 1 : 0));
}
inline int32_t CeilToInt(double v) {
  const auto t = static_cast<int64_t>(v);
  return static_cast<int32_t>(t + (static_cast<double>(t) < v ? 1 : 0));
}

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

  // The pixels where f(x) >= t (or f(x) <= t), and the rest of the row; the
  // part that holds is the upper one (from pixel c on) when rising.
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

  // f's range over the row.
  double Low() const { return low_; }
  double High() const { return high_; }

  // The row split before pixel c; the part that holds is the upper one when
  // rising.
  Split Divide(int32_t c, bool rising) const {
    const Span lower{x0_, c - 1}, upper{c, x1_};
    return rising ? Split{upper, lower} : Split{lower, upper};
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
  if (byCoverage)
    return Punched(i, j) && Fill(i, j) >= kCoverageSurelyOpenFill &&
           CoreFill(i, j) >= kCoverageSurelyOpenCore;
  return Punched(i, j) && Fill(i, j) >= kSurelyOpenFill && CoreFill(i, j) >= kSurelyOpenCore &&
         CapFill(i, j) < kSurelyEndedCap;
}

double CellDecisions::PrintedShare() const {
  if (!measured) return 0.0;
  int open = 0, printed = 0;
  for (size_t k = 0; k < punched.size(); ++k) {
    if (punched[k]) continue;
    ++open;
    if (printFill[k] >= kPrintFill) ++printed;
  }
  return open > 0 ? static_cast<double>(printed) / open : 0.0;
}

std::array<double, kGridRows> CellDecisions::PrintedShareByRow() const {
  std::array<double, kGridRows> share{};
  if (!measured) return share;
  for (int j = 0; j < kGridRows; ++j) {
    int open = 0, printed = 0;
    for (int i = 0; i < kGridColumns; ++i) {
      if (Punched(i, j)) continue;
      ++open;
      if (PrintFill(i, j) >= kPrintFill) ++printed;
    }
    share[static_cast<size_t>(j)] = open > 0 ? static_cast<double>(printed) / open : 0.0;
  }
  return share;
}

bool CellDecisions::Settled(int i, int j) const {
  if (Punched(i, j)) return SurelyPunched(i, j);
  if (byCoverage) return Fill(i, j) < kCoverageSurelyShutFill;
  return Fill(i, j) < kSurelyShutFill || CapFill(i, j) >= kSurelyRunOnCap;
}

namespace {

// The pixel counts of one cell: its rectangle, the rectangle's middle, the
// caps beyond its ends (above, below) and the flanks beside it (either side).
struct CellCounts {
  int64_t inside = 0, black = 0, core = 0, coreBlack = 0;
  int64_t cap[2] = {0, 0}, capBlack[2] = {0, 0};
  int64_t flank[2] = {0, 0}, flankBlack[2] = {0, 0};
};

// The cell's geometry in pixel offsets from its centre: (u, v) = A^-1 d in
// grid steps, and the rectangle's half sizes, reaches and middle in steps.
struct CellShape {
  double iuX, iuY, ivX, ivY;
  double inverseUX, inverseVX;
  double halfU, halfV, reachU, reachV, coreU, coreV;
};

// A cell's box as the 64 pixels of each of its rows from x0 on (bit 63 is
// pixel x0): read once, for the blank test and for every span's count.
// Boxes at most this many rows high and kWindowBits wide are read this way
// (a card at 600 dpi and a turn of a few degrees); larger ones count each
// span from the bitmap.
constexpr int32_t kMostWindowRows = 128;
constexpr int32_t kWindowBits = 64;

// Pixels x .. x + 63 of the rows of a picture part `words` words wide (bit
// 63 is pixel x); pixels past a row's end are white. The word and shift are
// worked out once for all the rows read.
class RowWindow {
 public:
  RowWindow(size_t words, int32_t x)
      : q_(static_cast<size_t>(x) / kWindowBits),
        shift_(x % kWindowBits),
        twoWords_(q_ + 1 < words) {}

  // Two loops, one per case, spare each row the test.
  template <typename Visit>
  [[gnu::always_inline]] void ForRows(const uint64_t* row, size_t stride, int32_t rows,
                                      Visit&& visit) const {
    if (twoWords_) {
      // (w >> 1) >> (63 - shift) is w >> (64 - shift), and 0 for shift 0.
      for (int32_t k = 0; k < rows; ++k, row += stride)
        if (!visit(k, (row[q_] << shift_) | ((row[q_ + 1] >> 1) >> (kWindowBits - 1 - shift_))))
          return;
    } else {
      for (int32_t k = 0; k < rows; ++k, row += stride)
        if (!visit(k, row[q_] << shift_)) return;
    }
  }

 private:
  size_t q_;
  int shift_;
  bool twoWords_;
};

// The bits of span s in a window that starts at pixel x0 (s within the
// window, or empty).
inline uint64_t SpanBits(Span s, int32_t x0) {
  if (s.a > s.b) return 0;
  return (~uint64_t{0} >> (s.a - x0)) & (~uint64_t{0} << (kWindowBits - 1 - (s.b - x0)));
}

// Every kBlockRows rows of a part of the picture ORed into one row: a cell's
// box is blank when the few block rows it meets are, which spares reading
// each of its rows (most cells of a card are blank). Covers the rows y0..y1
// and the words holding pixels x0..x1 of a picture.
constexpr int32_t kBlockRows = 8;

class BlockRows {
 public:
  BlockRows() = default;
  BlockRows(const Bitmap& pixels, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
      : y0_(y0),
        firstWord_(static_cast<size_t>(x0 / kWindowBits)),
        words_(static_cast<size_t>(x1 / kWindowBits - x0 / kWindowBits + 1)),
        firstPixel_(x0 / kWindowBits * kWindowBits) {
    const auto blocks = static_cast<size_t>((y1 - y0) / kBlockRows + 1);
    ors_.assign(blocks * words_, 0);
    const size_t words = words_, stride = pixels.WordsPerRow();
    const uint64_t* row = pixels.Row(y0).data() + firstWord_;
    for (int32_t y = y0; y <= y1; ++y, row += stride) {
      uint64_t* block = ors_.data() + static_cast<size_t>((y - y0) / kBlockRows) * words;
      for (size_t q = 0; q < words; ++q) block[q] |= row[q];
    }
  }
  // Any black pixel among x0..x1 (at most kWindowBits of them) of rows
  // y0..y1, all within the part covered? May say yes for a blank box whose
  // block rows hold black elsewhere; never no for a box with black.
  bool AnyBlack(int32_t x0, int32_t x1, int32_t y0, int32_t y1) const {
    const uint64_t box = SpanBits({x0, x1}, x0);
    const int32_t first = (y0 - y0_) / kBlockRows, last = (y1 - y0_) / kBlockRows;
    bool any = false;
    RowWindow(words_, x0 - firstPixel_)
        .ForRows(ors_.data() + static_cast<size_t>(first) * words_, words_, last - first + 1,
                 [&](int32_t, uint64_t w) {
                   any = (w & box) != 0;
                   return !any;
                 });
    return any;
  }

 private:
  int32_t y0_ = 0;
  size_t firstWord_ = 0, words_ = 0;
  int32_t firstPixel_ = 0;
  std::vector<uint64_t> ors_;
};

// A row's parts across the column: the rectangle's columns, the pixels
// before and after them (u below -halfU, above halfU), its middle's columns
// and those within the flanks' reach.
struct AcrossParts {
  Span in, before, after, core, reach;
};

AcrossParts Across(const RowCoordinate& u, const CellShape& c) {
  const auto lower = u.AtLeast(-c.halfU), upper = u.AtMost(c.halfU);
  return {Meet(lower.holds, upper.holds), lower.rest, upper.rest,
          Meet(u.AtLeast(-c.coreU).holds, u.AtMost(c.coreU).holds),
          Meet(u.AtLeast(-c.reachU).holds, u.AtMost(c.reachU).holds)};
}

// The parts across of each row of one cell, found from where u crosses each
// threshold: u is linear in x and y, so that crossing moves by the same
// fraction of a pixel from row to row. Where it lies clear of every pixel
// centre the split is the pixel after it, and stays there for as many rows
// as the crossing takes to near the next centre (a turn of a degree moves it
// a pixel in some sixty rows); where it lies near one, the row's
// RowCoordinate decides.
class AcrossRows {
 public:
  AcrossRows(const CellShape& c, double cx, double cy, int32_t x0, int32_t x1, int32_t y0)
      : c_(c), cx_(cx), cy_(cy), x0_(x0), x1_(x1), y0_(y0) {
    usable_ = std::abs(c.iuX) >= kSteep && c.inverseUX != 0.0 && std::isfinite(c.inverseUX);
    const double thresholds[6] = {-c.halfU, c.halfU, -c.coreU, c.coreU, -c.reachU, c.reachU};
    const double offset = c.iuY * (y0 + 0.5 - cy);
    for (int k = 0; k < 6; ++k) {
      thresholds_[k] = thresholds[k];
      first_[k] = cx - 0.5 + (thresholds[k] - offset) * c.inverseUX;
    }
    step_ = -c.iuY * c.inverseUX;
    usable_ = usable_ && std::isfinite(step_);
  }

  // Rows must be asked for in increasing order, none before y0.
  [[gnu::always_inline]] const AcrossParts& At(int32_t y) {
    if (usable_ && y < firstRenew_) return parts_;
    return Rebuild(y);
  }

  // Counts the times At made its parts anew: the parts are the same as long
  // as it stays the same.
  int64_t Generation() const { return generation_; }

 private:
  [[gnu::noinline]] const AcrossParts& Rebuild(int32_t y) {
    ++generation_;
    if (!usable_) {
      parts_ = Across(Row(y), c_);
      return parts_;
    }
    for (int k = 0; k < 6; ++k)
      if (y >= renew_[k]) Renew(y, k);
    firstRenew_ = *std::min_element(std::begin(renew_), std::end(renew_));
    // Rising u: the rectangle lies from the crossing of -halfU to that of
    // halfU; falling, from the crossing of halfU to that of -halfU.
    const int32_t* after = after_;
    if (c_.iuX > 0) {
      parts_ = {{after[0], after[1] - 1},
                {x0_, after[0] - 1},
                {after[1], x1_},
                {after[2], after[3] - 1},
                {after[4], after[5] - 1}};
    } else {
      parts_ = {{after[1], after[0] - 1},
                {after[0], x1_},
                {x0_, after[1] - 1},
                {after[3], after[2] - 1},
                {after[5], after[4] - 1}};
    }
    return parts_;
  }

  // A crossing this close to a pixel centre is left to the row's exact test
  // (the crossing found here is within 1e-9 of a pixel of the exact one).
  static constexpr double kClear = 1e-3;
  // Flatter than this (grid steps per pixel), the row's own test decides.
  static constexpr double kSteep = 1e-6;

  RowCoordinate Row(int32_t y) const {
    return RowCoordinate(c_.iuX, c_.inverseUX, c_.iuY * (y + 0.5 - cy_), cx_, x0_, x1_);
  }

  // after_[k] for row y, and the first row where it must be found again:
  // the crossing moves by step_ a row, and the split stays where it is as
  // long as the crossing keeps clear of the pixel centres around it (or,
  // beyond the row's ends, out of the row). The row found again is the
  // first whose crossing has moved `room` or more: the rows before it have
  // moved less. Rounding can put that row a hair's breadth (some 1e-12 of a
  // pixel) early or late, far within kClear of the centre it nears, where
  // the split is still the one it was.
  void Renew(int32_t y, int k) {
    const double crossing = first_[k] + (y - y0_) * step_;
    const double speed = std::abs(step_);
    // Rows the crossing takes to move `room` pixels.
    auto rowsFor = [&](double room) -> int64_t {
      if (!(room > 0.0)) return 1;
      if (!(speed > 0.0) || room / speed > 1e6) return int64_t{1} << 40;
      return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(room / speed)));
    };
    int64_t rows = 1;
    if (crossing < x0_ - 1.0) {
      after_[k] = x0_;
      if (step_ <= 0.0)
        rows = int64_t{1} << 40;
      else
        rows = rowsFor(x0_ - 1.0 - crossing);
    } else if (crossing > x1_ + 1.0) {
      after_[k] = x1_ + 1;
      if (step_ >= 0.0)
        rows = int64_t{1} << 40;
      else
        rows = rowsFor(crossing - (x1_ + 1.0));
    } else {
      // floor of a number above -2 (x0 >= 0 in a window)
      const int32_t below = static_cast<int32_t>(crossing + 2.0) - 2;
      const double fraction = crossing - below;
      if (fraction > kClear && fraction < 1.0 - kClear) {
        after_[k] = std::clamp(below + 1, x0_, x1_ + 1);
        rows = rowsFor(step_ > 0.0 ? 1.0 - kClear - fraction : fraction - kClear);
      } else {
        after_[k] = ExactAfter(y, k);
      }
    }
    renew_[k] = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + rows, INT32_MAX));
  }

  // The first pixel past threshold k by the row's own test: negative
  // thresholds split by AtLeast, positive ones by AtMost.
  [[gnu::noinline]] int32_t ExactAfter(int32_t y, int k) const {
    const RowCoordinate row = Row(y);
    const double t = thresholds_[k];
    const RowCoordinate::Split split = k % 2 == 0 ? row.AtLeast(t) : row.AtMost(t);
    const bool holdsUpper = (k % 2 == 0) == (c_.iuX > 0);
    const Span upper = holdsUpper ? split.holds : split.rest;
    return upper.a <= upper.b ? upper.a : x1_ + 1;
  }

  const CellShape& c_;
  double cx_, cy_;
  int32_t x0_, x1_, y0_;
  bool usable_ = false;
  double thresholds_[6] = {}, first_[6] = {}, step_ = 0.0;
  int32_t after_[6] = {};  // for the rows before renew_
  int32_t renew_[6] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  int32_t firstRenew_ = INT32_MIN;  // the least of renew_
  AcrossParts parts_;               // made of after_
  int64_t generation_ = 0;
};

// The spans of row y of the cell centred at (cx, cy) whose box runs x0..x1,
// each counted by blackOf(span) for its black pixels; across: the cell's
// parts across by row, or null to find them from the row alone.
template <typename BlackOf>
[[gnu::always_inline]] inline void CountRowSpans(const CellShape& c, double cx, double cy,
                                                 int32_t x0, int32_t x1, int32_t y,
                                                 AcrossRows* across, CellCounts& n,
                                                 const BlackOf& blackOf) {
  // Adds span s to a pixel count and its black pixels to another.
  auto add = [&](Span s, int64_t& count, int64_t& blackPixels) {
    if (s.a > s.b) return;
    count += int64_t{s.b} - s.a + 1;
    blackPixels += blackOf(s);
  };
  const double dy = y + 0.5 - cy;
  const RowCoordinate v(c.ivX, c.inverseVX, c.ivY * dy, cx, x0, x1);
  // Along the column: the rectangle's rows and its caps beyond.
  const Span vReach = Meet(v.AtLeast(-c.reachV).holds, v.AtMost(c.reachV).holds);
  if (vReach.a > vReach.b) return;
  const auto vLower = v.AtLeast(-c.halfV), vUpper = v.AtMost(c.halfV);
  const Span vIn = Meet(vLower.holds, vUpper.holds);
  // Across: the rectangle's columns and its flanks beyond.
  const AcrossParts u = across != nullptr
                            ? across->At(y)
                            : Across(RowCoordinate(c.iuX, c.inverseUX, c.iuY * dy, cx, x0, x1), c);
  if (vIn.a <= vIn.b) {
    const Span in = Meet(u.in, vIn);
    add(in, n.inside, n.black);
    const Span mid =
        Meet(in, Meet(u.core, Meet(v.AtLeast(-c.coreV).holds, v.AtMost(c.coreV).holds)));
    add(mid, n.core, n.coreBlack);
    add(Meet(Meet(u.reach, u.before), vIn), n.flank[0], n.flankBlack[0]);
    add(Meet(Meet(u.reach, u.after), vIn), n.flank[1], n.flankBlack[1]);
  }
  add(Meet(Meet(vReach, vLower.rest), u.in), n.cap[0], n.capBlack[0]);
  add(Meet(Meet(vReach, vUpper.rest), u.in), n.cap[1], n.capBlack[1]);
}

// Pixel (x, y) of the cell centred at (cx, cy), tested by its centre.
template <typename IsBlackAt>
[[gnu::always_inline]] inline void CountPixel(const CellShape& c, double cx, double cy, int32_t x,
                                              int32_t y, CellCounts& n,
                                              const IsBlackAt& isBlackAt) {
  const double dy = y + 0.5 - cy;
  const double dx = x + 0.5 - cx;
  const double u = c.iuX * dx + c.iuY * dy;
  const double v = c.ivX * dx + c.ivY * dy;
  if (std::abs(u) > c.halfU) {
    if (std::abs(u) <= c.reachU && std::abs(v) <= c.halfV) {
      const int side = u < 0 ? 0 : 1;
      ++n.flank[side];
      if (isBlackAt(x)) ++n.flankBlack[side];
    }
    return;
  }
  if (std::abs(v) <= c.halfV) {
    ++n.inside;
    const bool isBlack = isBlackAt(x);
    if (isBlack) ++n.black;
    if (std::abs(u) <= c.coreU && std::abs(v) <= c.coreV) {
      ++n.core;
      if (isBlack) ++n.coreBlack;
    }
  } else if (std::abs(v) <= c.reachV) {
    const int side = v < 0 ? 0 : 1;
    ++n.cap[side];
    if (isBlackAt(x)) ++n.capBlack[side];
  }
}

// Where a row of a cell lies along the column when no threshold of v splits
// it: wholly outside the caps' reach, in a cap, in the rectangle, or in the
// rectangle and its middle. Mixed when a threshold splits it, or when v's
// range over the row is not a number. Each threshold is decided as
// RowCoordinate::AtLeast (the negative ones) and AtMost (the positive ones)
// decide it, so that a row of one band has the very spans CountRowSpans
// finds for it.
enum class Band { kMixed, kOutside, kCapBefore, kCapAfter, kRectangle, kMiddle };

Band BandOf(const RowCoordinate& v, const CellShape& c) {
  const double lo = v.Low(), hi = v.High();
  auto atLeastDecided = [&](double t) { return lo >= t || hi < t; };
  auto atMostDecided = [&](double t) { return hi <= t || lo > t; };
  if (!(atLeastDecided(-c.reachV) && atLeastDecided(-c.halfV) && atLeastDecided(-c.coreV) &&
        atMostDecided(c.coreV) && atMostDecided(c.halfV) && atMostDecided(c.reachV))) {
    return Band::kMixed;
  }
  if (!(lo >= -c.reachV && hi <= c.reachV)) return Band::kOutside;
  if (hi < -c.halfV) return Band::kCapBefore;
  if (lo > c.halfV) return Band::kCapAfter;
  return lo >= -c.coreV && hi <= c.coreV ? Band::kMiddle : Band::kRectangle;
}

// The last row from y on that surely lies in y's band (v's range over row y,
// one band). From row to row that range moves by ivY; the band lasts until
// the range comes within kBandMargin of the next threshold it moves towards.
// The margin is far above the rounding of the rows' own v, so that the rows
// up to it are in the band by the rows' own test too.
constexpr double kBandMargin = 1e-9;

int32_t SameBandThrough(const RowCoordinate& v, const CellShape& c, int32_t y) {
  const double step = c.ivY;
  if (step == 0.0) return INT32_MAX;
  if (!std::isfinite(step)) return y;
  const double thresholds[6] = {-c.reachV, -c.halfV, -c.coreV, c.coreV, c.halfV, c.reachV};
  double room = std::numeric_limits<double>::infinity();
  for (const double t : thresholds) {
    if (step > 0.0 && t >= v.High()) room = std::min(room, t - v.High());
    if (step < 0.0 && t <= v.Low()) room = std::min(room, v.Low() - t);
  }
  const double rows = std::floor((room - kBandMargin) / std::abs(step));
  if (!(rows >= 1.0)) return y;
  return rows >= 1e6 ? INT32_MAX : y + static_cast<int32_t>(rows);
}

// The spans across of one set of a cell's parts as window masks (bit 63 is
// pixel x0) with their lengths: the rectangle's columns, those of its
// middle, and the flanks' before and after it.
struct AcrossMasks {
  struct Mask {
    uint64_t bits = 0;
    int64_t length = 0;
  };
  int64_t generation = -1;
  Mask in, middle, before, after;

  static Mask Of(Span s, int32_t x0) {
    return {SpanBits(s, x0), s.a > s.b ? 0 : int64_t{s.b} - s.a + 1};
  }
  void Make(const AcrossParts& u, int32_t x0, int64_t made) {
    in = Of(u.in, x0);
    middle = Of(Meet(u.in, u.core), x0);
    before = Of(Meet(u.reach, u.before), x0);
    after = Of(Meet(u.reach, u.after), x0);
    generation = made;
  }
};

// Adds a mask's pixels to a count and the black ones of row window w to
// another.
[[gnu::always_inline]] inline void AddMasked(uint64_t w, const AcrossMasks::Mask& m,
                                             int64_t& count, int64_t& blackPixels) {
  count += m.length;
  const uint64_t black = w & m.bits;
  if (black == 0) return;
  blackPixels += black == m.bits ? m.length : CountOnes(black);
}

// Counts the cell whose box x0..x1, y0..y1 lies wholly inside the picture
// and whose rows fit a window; false (nothing counted) when the box is white
// throughout, which leaves the cell's zero fills and "not punched".
bool CountWindowedCell(const Bitmap& pixels, const CellShape& c, double cx, double cy, int32_t x0,
                       int32_t x1, int32_t y0, int32_t y1, CellCounts& n) {
  std::array<uint64_t, kMostWindowRows> rows;
  const uint64_t box = SpanBits({x0, x1}, x0);
  const size_t words = pixels.WordsPerRow();
  const uint64_t* row = pixels.Row(y0).data();
  uint64_t any = 0;
  RowWindow(words, x0).ForRows(row, words, y1 - y0 + 1, [&](int32_t k, uint64_t w) {
    rows[static_cast<size_t>(k)] = w & box;
    any |= w & box;
    return true;
  });
  if (any == 0) return false;
  AcrossRows across(c, cx, cy, x0, x1, y0);
  AcrossMasks masks;
  for (int32_t y = y0; y <= y1;) {
    // Most rows lie in one band along the column (a turn of a degree tilts
    // v across a box by a fraction of a pixel), and so do the rows after
    // them until v nears a threshold: their spans are the parts across,
    // whose masks last as long as the parts do.
    const RowCoordinate v(c.ivX, c.inverseVX, c.ivY * (y + 0.5 - cy), cx, x0, x1);
    const Band band = BandOf(v, c);
    if (band == Band::kMixed) {
      const uint64_t w = rows[static_cast<size_t>(y - y0)];
      CountRowSpans(c, cx, cy, x0, x1, y, &across, n, [&](Span s) -> int64_t {
        // Rows of a hole are black throughout a span, rows of
        // card white: neither needs a count.
        const uint64_t bits = SpanBits(s, x0), black = w & bits;
        if (black == 0) return 0;
        if (black == bits) return int64_t{s.b} - s.a + 1;
        return CountOnes(black);
      });
      ++y;
      continue;
    }
    const int32_t last = std::min(y1, SameBandThrough(v, c, y));
    if (band == Band::kOutside) {
      y = last + 1;
      continue;
    }
    for (; y <= last; ++y) {
      const uint64_t w = rows[static_cast<size_t>(y - y0)];
      const AcrossParts& u = across.At(y);
      if (masks.generation != across.Generation()) masks.Make(u, x0, across.Generation());
      switch (band) {
        case Band::kCapBefore:
          AddMasked(w, masks.in, n.cap[0], n.capBlack[0]);
          break;
        case Band::kCapAfter:
          AddMasked(w, masks.in, n.cap[1], n.capBlack[1]);
          break;
        default:
          AddMasked(w, masks.in, n.inside, n.black);
          if (band == Band::kMiddle) AddMasked(w, masks.middle, n.core, n.coreBlack);
          AddMasked(w, masks.before, n.flank[0], n.flankBlack[0]);
          AddMasked(w, masks.after, n.flank[1], n.flankBlack[1]);
          break;
      }
    }
  }
  return true;
}

// Counts any other cell from the bitmap, pixels outside the picture black;
// false when its box lies inside the picture and is white throughout.
bool CountCell(const Bitmap& pixels, const CellShape& c, double cx, double cy, int32_t x0,
               int32_t x1, int32_t y0, int32_t y1, CellCounts& n) {
  if (x0 >= 0 && x1 < pixels.Width() && y0 >= 0 && y1 < pixels.Height()) {
    bool blank = true;
    for (int32_t y = y0; y <= y1 && blank; ++y) blank = pixels.BlackCount(y, x0, x1 + 1) == 0;
    if (blank) return false;
  }
  for (int32_t y = y0; y <= y1; ++y) {
    if (x1 - x0 < kSpansFromWidth) {
      for (int32_t x = x0; x <= x1; ++x)
        CountPixel(c, cx, cy, x, y, n, [&](int32_t at) { return IsBlack(pixels, at, y); });
    } else {
      CountRowSpans(c, cx, cy, x0, x1, y, nullptr, n,
                    [&](Span s) { return BlackIn(pixels, y, s); });
    }
  }
  return true;
}

}  // namespace

namespace {

// The shape of the cells laid along these steps; false when the steps are
// degenerate or a rectangle holds too few pixels to judge.
bool ShapeOf(RealPoint columnStep, RealPoint rowStep, CellShape& c, double& boxX, double& boxY) {
  // Pixel offset d from a cell's centre in grid steps: (u, v) = A^-1 d with
  // A = [columnStep rowStep].
  const double det = columnStep.x * rowStep.y - rowStep.x * columnStep.y;
  const double area = std::abs(det) * kHoleWidthInColumnSteps * kHoleHeightInRowSteps;
  if (!std::isfinite(det) || !(area >= kFewestRectanglePixels)) return false;
  c = CellShape{};
  c.iuX = rowStep.y / det;
  c.iuY = -rowStep.x / det;
  c.ivX = -columnStep.y / det;
  c.ivY = columnStep.x / det;
  c.inverseUX = c.iuX != 0.0 ? 1.0 / c.iuX : 0.0;
  c.inverseVX = c.ivX != 0.0 ? 1.0 / c.ivX : 0.0;
  c.halfU = kHoleWidthInColumnSteps / 2.0;
  c.halfV = kHoleHeightInRowSteps / 2.0;
  c.reachV = c.halfV + kCapHeightInRowSteps;
  c.reachU = c.halfU + kFlankWidthInColumnSteps;
  c.coreU = c.halfU * kCoreShare;
  c.coreV = c.halfV * kCoreShare;
  // Half the bounding box of the rectangle, its caps and flanks.
  boxX = c.reachU * std::abs(columnStep.x) + c.reachV * std::abs(rowStep.x);
  boxY = c.reachU * std::abs(columnStep.y) + c.reachV * std::abs(rowStep.y);
  return true;
}


// Where the cells lie: an affine grid (one shape for all, each centre
// computed as origin + i * columnStep + j * rowStep) or cells placed one by
// one (a shape per column). DecideCellsOn is compiled for each, so the
// affine grid's loop stays as plain as it was.
struct AffineLayout {
  RealPoint origin, columnStep, rowStep;
  CellShape shape;
  double boxX = 0.0, boxY = 0.0;
  bool Make() { return ShapeOf(columnStep, rowStep, shape, boxX, boxY); }
  const CellShape& Shape(int) const { return shape; }
  double BoxX(int) const { return boxX; }
  double BoxY(int) const { return boxY; }
  RealPoint Centre(int i, int j) const {
    return {(i * columnStep.x + origin.x) + j * rowStep.x,
            (i * columnStep.y + origin.y) + j * rowStep.y};
  }
};

struct PlacedLayout {
  const CellPlacement& placement;
  std::array<CellShape, kGridColumns> shapes{};
  std::array<double, kGridColumns> boxXs{}, boxYs{};
  bool Make() {
    for (size_t i = 0; i < static_cast<size_t>(kGridColumns); ++i)
      if (!ShapeOf(placement.columnStep[i], placement.rowStep[i], shapes[i], boxXs[i], boxYs[i]))
        return false;
    return true;
  }
  const CellShape& Shape(int i) const { return shapes[static_cast<size_t>(i)]; }
  double BoxX(int i) const { return boxXs[static_cast<size_t>(i)]; }
  double BoxY(int i) const { return boxYs[static_cast<size_t>(i)]; }
  RealPoint Centre(int i, int j) const {
    return placement.centre[static_cast<size_t>(CellDecisions::Index(i, j))];
  }
};

template <typename Layout>
CellDecisions DecideCellsOn(const Scan& scan, Layout& layout) {
  CellDecisions cells;
  if (!layout.Make() || !scan.IsProper()) return cells;
  const Bitmap& pixels = scan.Pixels();

  // Each cell's centre and box; the boxes wholly inside the picture and no
  // wider than a window are read through windows, after a blank test on
  // the block rows of the part of the picture they cover.
  struct Box {
    double cx, cy;
    int32_t x0, x1, y0, y1;
    bool usable, windowed;
  };
  std::array<Box, CellDecisions::kCells> boxes;
  int32_t partX0 = pixels.Width(), partX1 = -1, partY0 = pixels.Height(), partY1 = -1;
  for (int i = 0; i < kGridColumns; ++i) {
    const double boxX = layout.BoxX(i), boxY = layout.BoxY(i);
    // A box's sides must stay far within 32 bits.
    const bool boxInRange = boxX < 1e9 && boxY < 1e9;
    for (int j = 0; j < kGridRows; ++j) {
      Box& b = boxes[static_cast<size_t>(CellDecisions::Index(i, j))];
      const RealPoint centre = layout.Centre(i, j);
      b.cx = centre.x;
      b.cy = centre.y;
      b.usable = std::isfinite(b.cx) && std::isfinite(b.cy) && std::abs(b.cx) < 1e9 &&
                 std::abs(b.cy) < 1e9 && boxInRange;
      b.windowed = false;
      if (!b.usable) continue;
      b.y0 = FloorToInt(b.cy - boxY - 0.5);
      b.y1 = CeilToInt(b.cy + boxY - 0.5);
      b.x0 = FloorToInt(b.cx - boxX - 0.5);
      b.x1 = CeilToInt(b.cx + boxX - 0.5);
      b.windowed = b.x0 >= 0 && b.x1 < pixels.Width() && b.y0 >= 0 && b.y1 < pixels.Height() &&
                   b.x1 - b.x0 < kWindowBits && b.y1 - b.y0 < kMostWindowRows;
      if (!b.windowed) continue;
      partX0 = std::min(partX0, b.x0);
      partX1 = std::max(partX1, b.x1);
      partY0 = std::min(partY0, b.y0);
      partY1 = std::max(partY1, b.y1);
    }
  }
  const BlockRows blocks =
      partX1 >= 0 ? BlockRows(pixels, partX0, partX1, partY0, partY1) : BlockRows();

  for (int i = 0; i < kGridColumns; ++i) {
    for (int j = 0; j < kGridRows; ++j) {
      const Box& b = boxes[static_cast<size_t>(CellDecisions::Index(i, j))];
      // Most cells of a card are blank: a box wholly inside the picture and
      // white throughout has no black pixel to count, and its cell keeps the
      // zero fills and "not punched" it starts with.
      if (b.windowed && !blocks.AnyBlack(b.x0, b.x1, b.y0, b.y1)) continue;  // windowed: usable
      CellCounts n;
      const CellShape& c = layout.Shape(i);
      if (b.usable) {
        const bool counted =
            b.windowed ? CountWindowedCell(pixels, c, b.cx, b.cy, b.x0, b.x1, b.y0, b.y1, n)
                       : CountCell(pixels, c, b.cx, b.cy, b.x0, b.x1, b.y0, b.y1, n);
        if (!counted) continue;
      }
      const int k = CellDecisions::Index(i, j);
      const double fill = n.inside > 0 ? static_cast<double>(n.black) / n.inside : 0.0;
      auto capShare = [&](int side) {
        return n.cap[side] > 0 ? static_cast<double>(n.capBlack[side]) / n.cap[side] : 0.0;
      };
      auto flankShare = [&](int side) {
        return n.flank[side] > 0 ? static_cast<double>(n.flankBlack[side]) / n.flank[side] : 0.0;
      };
      // How far a black region goes on past the rectangle: the whiter cap or
      // flank, whichever is blacker.
      const double capFill =
          std::max(std::min(capShare(0), capShare(1)), std::min(flankShare(0), flankShare(1)));
      cells.fill[static_cast<size_t>(k)] = static_cast<float>(fill);
      cells.capFill[static_cast<size_t>(k)] = static_cast<float>(capFill);
      cells.coreFill[static_cast<size_t>(k)] =
          n.core > 0 ? static_cast<float>(static_cast<double>(n.coreBlack) / n.core) : 0.0f;
      const float coreFill = cells.coreFill[static_cast<size_t>(k)];
      cells.punched[static_cast<size_t>(k)] = n.inside >= kFewestCellPixels &&
                                              fill >= kPunchedFill && coreFill >= kOpenCoreFill &&
                                              capFill < kClosedCapFill;
    }
  }
  cells.printFill = cells.fill;
  cells.measured = true;
  return cells;
}

}  // namespace

CellDecisions DecideCells(const Scan& scan, RealPoint origin, RealPoint columnStep,
                          RealPoint rowStep) {
  AffineLayout layout{origin, columnStep, rowStep, {}, 0.0, 0.0};
  return DecideCellsOn(scan, layout);
}

CellDecisions DecideCells(const Scan& scan, const CellPlacement& placement) {
  PlacedLayout layout{placement};
  return DecideCellsOn(scan, layout);
}

void AcceptScreenedHoles(CellDecisions& cells, const punten& holeCells) {
  if (!cells.measured) return;
  for (size_t k = 1; k < holeCells.size(); ++k) {
    const IntPoint c = holeCells[k];
    if (c.x < 1 || c.x > kGridColumns || c.y < 1 || c.y > kGridRows) continue;
    const auto at = static_cast<size_t>(CellDecisions::Index(c.x - 1, c.y - 1));
    if (cells.fill[at] >= (cells.byCoverage ? kCoveragePunchedFill : kPunchedFill))
      cells.punched[at] = true;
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
      turned.printFill[to] = cells.printFill[from];
      turned.capFill[to] = cells.capFill[from];
      turned.coreFill[to] = cells.coreFill[from];
      turned.punched[to] = cells.punched[from];
    }
  }
  return turned;
}

}  // namespace tessaro
