// Perspective (see perspective.h): the card's outer outline, its four edges
// fitted by total least squares, the projective map and the resampling.
#include "reading/import/perspective.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "reading/import/card_seeking.h"
#include "shape/card_geometry.h"

namespace tessaro::import {
namespace {

// The card model's edges, millimetres.
constexpr double kCardLongMm = card::kCardWidthMm;
constexpr double kCardShortMm = card::kCardHeightMm;
// Of each edge between the rough corners only the middle is fitted, clear
// of the corners and the cut one (11 mm of the 83 mm edge).
constexpr double kEdgeFrom = 0.2, kEdgeTo = 0.8;

struct Line {  // n.p = d, |n| = 1
  double nx = 0, ny = 0, d = 0;
};

// The region's pixels that touch the outside (the ground reached from the
// picture's edge), so that the holes' edges are left out.
std::vector<RealPoint> OuterEdge(const BinaryPicture& region, int32_t originX, int32_t originY) {
  const int32_t w = region.width, h = region.height;
  std::vector<uint8_t> outside(region.white.size(), 0);
  std::vector<int32_t> stack;
  auto push = [&](int32_t x, int32_t y) {
    const size_t i = static_cast<size_t>(y) * w + x;
    if (!region.white[i] && !outside[i]) {
      outside[i] = 1;
      stack.push_back(static_cast<int32_t>(i));
    }
  };
  for (int32_t x = 0; x < w; ++x) {
    push(x, 0);
    push(x, h - 1);
  }
  for (int32_t y = 0; y < h; ++y) {
    push(0, y);
    push(w - 1, y);
  }
  while (!stack.empty()) {
    const int32_t i = stack.back();
    stack.pop_back();
    const int32_t x = i % w, y = i / w;
    if (x > 0) push(x - 1, y);
    if (x < w - 1) push(x + 1, y);
    if (y > 0) push(x, y - 1);
    if (y < h - 1) push(x, y + 1);
  }
  std::vector<RealPoint> edge;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (!region.white[i]) continue;
      const bool touches = x == 0 || y == 0 || x == w - 1 || y == h - 1 || outside[i - 1] ||
                           outside[i + 1] || outside[i - w] || outside[i + w];
      if (touches) edge.push_back({(x + originX) + 0.5, (y + originY) + 0.5});
    }
  }
  return edge;
}

// Total least squares line through the points.
std::optional<Line> FitLine(const std::vector<RealPoint>& points) {
  if (points.size() < 5) return std::nullopt;
  double mx = 0, my = 0;
  for (const RealPoint& p : points) {
    mx += p.x;
    my += p.y;
  }
  mx /= points.size();
  my /= points.size();
  double sxx = 0, syy = 0, sxy = 0;
  for (const RealPoint& p : points) {
    sxx += (p.x - mx) * (p.x - mx);
    syy += (p.y - my) * (p.y - my);
    sxy += (p.x - mx) * (p.y - my);
  }
  // The normal is the direction of least spread.
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);  // of the most spread
  Line l;
  l.nx = -std::sin(angle);
  l.ny = std::cos(angle);
  l.d = l.nx * mx + l.ny * my;
  return l;
}

std::optional<RealPoint> Meet(const Line& a, const Line& b) {
  const double det = a.nx * b.ny - a.ny * b.nx;
  if (std::abs(det) < 1e-9) return std::nullopt;
  return RealPoint{(a.d * b.ny - a.ny * b.d) / det, (a.nx * b.d - a.d * b.nx) / det};
}

double Length(RealPoint a, RealPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Solves the n x n system a x = b (a row-major, n x (n + 1) with b last)
// by Gaussian elimination with partial pivoting; false when singular.
bool Solve(std::vector<std::vector<double>>& a, std::vector<double>& x) {
  const size_t n = a.size();
  for (size_t c = 0; c < n; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
    if (std::abs(a[p][c]) < 1e-12) return false;
    std::swap(a[c], a[p]);
    for (size_t r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (size_t k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
    }
  }
  x.assign(n, 0.0);
  for (size_t r = n; r-- > 0;) {
    double s = a[r][n];
    for (size_t k = r + 1; k < n; ++k) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
  }
  return true;
}

}  // namespace

std::optional<std::array<RealPoint, 4>> CardCorners(const BinaryPicture& region,
                                                    int32_t originX, int32_t originY) {
  const std::vector<RealPoint> edge = OuterEdge(region, originX, originY);
  if (edge.size() < 40) return std::nullopt;
  // Rough corners: the extremes along the diagonals of the region's own
  // axes (from its moments), so that any turn of the card is handled.
  double mx = 0, my = 0;
  for (const RealPoint& p : edge) {
    mx += p.x;
    my += p.y;
  }
  mx /= edge.size();
  my /= edge.size();
  double sxx = 0, syy = 0, sxy = 0;
  for (const RealPoint& p : edge) {
    sxx += (p.x - mx) * (p.x - mx);
    syy += (p.y - my) * (p.y - my);
    sxy += (p.x - mx) * (p.y - my);
  }
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  const double ux = std::cos(angle), uy = std::sin(angle);  // long axis
  double maxP = 0, maxQ = 0;
  for (const RealPoint& p : edge) {
    maxP = std::max(maxP, std::abs((p.x - mx) * ux + (p.y - my) * uy));
    maxQ = std::max(maxQ, std::abs(-(p.x - mx) * uy + (p.y - my) * ux));
  }
  if (maxP <= 0 || maxQ <= 0) return std::nullopt;
  std::array<RealPoint, 4> rough;
  std::array<double, 4> best{-1e300, -1e300, -1e300, -1e300};
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const RealPoint& p : edge) {
    const double a = ((p.x - mx) * ux + (p.y - my) * uy) / maxP;
    const double b = (-(p.x - mx) * uy + (p.y - my) * ux) / maxQ;
    for (int k = 0; k < 4; ++k) {
      const double s = signs[k][0] * a + signs[k][1] * b;
      if (s > best[k]) {
        best[k] = s;
        rough[k] = p;
      }
    }
  }
  // Each edge: the outline points near the line between two rough corners,
  // within its middle part; fitted twice, the second time closer.
  std::array<Line, 4> lines;
  for (int k = 0; k < 4; ++k) {
    const RealPoint a = rough[k], b = rough[(k + 1) % 4];
    const double len = Length(a, b);
    if (len < 4) return std::nullopt;
    Line line{-(b.y - a.y) / len, (b.x - a.x) / len, 0};
    line.d = line.nx * a.x + line.ny * a.y;
    double tolerance = 0.03 * len + 2.0;
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<RealPoint> near;
      for (const RealPoint& p : edge) {
        const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (len * len);
        if (t < kEdgeFrom || t > kEdgeTo) continue;
        if (std::abs(line.nx * p.x + line.ny * p.y - line.d) <= tolerance) near.push_back(p);
      }
      const auto fitted = FitLine(near);
      if (!fitted) return std::nullopt;
      line = *fitted;
      tolerance = 0.01 * len + 1.5;
    }
    lines[k] = line;
  }
  std::array<RealPoint, 4> corners;
  for (int k = 0; k < 4; ++k) {
    const auto p = Meet(lines[(k + 3) % 4], lines[k]);
    if (!p) return std::nullopt;
    corners[k] = *p;
  }
  // Clockwise on the screen (y down: a positive shoelace sum).
  double twice = 0;
  for (int k = 0; k < 4; ++k)
    twice += corners[k].x * corners[(k + 1) % 4].y - corners[(k + 1) % 4].x * corners[k].y;
  if (twice < 0) std::reverse(corners.begin(), corners.end());
  // The first edge a long one.
  if (Length(corners[0], corners[1]) + Length(corners[2], corners[3]) <
      Length(corners[1], corners[2]) + Length(corners[3], corners[0]))
    std::rotate(corners.begin(), corners.begin() + 1, corners.end());
  return corners;
}

double Skew(const std::array<RealPoint, 4>& c) {
  const double a = Length(c[0], c[1]), b = Length(c[1], c[2]);
  const double e = Length(c[2], c[3]), f = Length(c[3], c[0]);
  return std::max(std::abs(a - e) / std::max(a, e), std::abs(b - f) / std::max(b, f));
}

bool WorthStraightening(const std::array<RealPoint, 4>& corners, int32_t width, int32_t height) {
  const double skew = Skew(corners);
  if (!(skew > kParallelogramTolerance) || !(skew <= kMostSkew)) return false;
  const double slack = kCornerSlackShare * std::max(width, height);
  for (const RealPoint& c : corners)
    if (!(c.x >= -slack && c.x <= width + slack && c.y >= -slack && c.y <= height + slack))
      return false;
  const double r =
      std::max(Length(corners[0], corners[1]), Length(corners[2], corners[3])) / kCardLongMm;
  const double straight =
      (kCardLongMm + 2 * kStraightMarginMm) * r * ((kCardShortMm + 2 * kStraightMarginMm) * r);
  return straight <= kMostGrowth * static_cast<double>(width) * static_cast<double>(height);
}

std::optional<StraightMap> StraightMapOf(const std::array<RealPoint, 4>& corners) {
  const double longEdge = std::max(Length(corners[0], corners[1]), Length(corners[2], corners[3]));
  const double r = longEdge / kCardLongMm;
  const double cardW = kCardLongMm * r, cardH = kCardShortMm * r;
  // The projective map from the straight card (u, v) to the picture (x, y):
  // x = (h0 u + h1 v + h2) / (h6 u + h7 v + 1), y = (h3 u + h4 v + h5) / (...).
  const RealPoint model[4] = {{0, 0}, {cardW, 0}, {cardW, cardH}, {0, cardH}};
  std::vector<std::vector<double>> a;
  for (int k = 0; k < 4; ++k) {
    const double u = model[k].x, v = model[k].y, x = corners[k].x, y = corners[k].y;
    a.push_back({u, v, 1, 0, 0, 0, -u * x, -v * x, x});
    a.push_back({0, 0, 0, u, v, 1, -u * y, -v * y, y});
  }
  std::vector<double> h;
  if (!Solve(a, h)) return std::nullopt;
  StraightMap map;
  std::copy(h.begin(), h.end(), map.h.begin());
  map.margin = kStraightMarginMm * r;
  return map;
}

RealPoint StraightMap::ToPicture(RealPoint straight) const {
  const double u = straight.x - margin, v = straight.y - margin;
  const double q = h[6] * u + h[7] * v + 1.0;
  return {(h[0] * u + h[1] * v + h[2]) / q, (h[3] * u + h[4] * v + h[5]) / q};
}

std::optional<RealPoint> StraightMap::ToStraight(RealPoint picture) const {
  // The inverse of the 3 x 3 matrix [h0 h1 h2; h3 h4 h5; h6 h7 1] by its adjugate.
  const double a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  const double x = picture.x, y = picture.y;
  const double u = (e - f * k) * x + (c * k - b) * y + (b * f - c * e);
  const double v = (f * g - d) * x + (a - c * g) * y + (c * d - a * f);
  const double w = (d * k - e * g) * x + (b * g - a * k) * y + (a * e - b * d);
  if (std::abs(w) < 1e-12) return std::nullopt;
  return RealPoint{u / w + margin, v / w + margin};
}

Straightened Straighten(const GreyPicture& picture, const std::array<RealPoint, 4>& corners) {
  Straightened out;
  const double longEdge = std::max(Length(corners[0], corners[1]), Length(corners[2], corners[3]));
  const double r = longEdge / kCardLongMm;
  out.resolution = r;
  const double cardW = kCardLongMm * r, cardH = kCardShortMm * r, margin = kStraightMarginMm * r;
  const std::optional<StraightMap> map = StraightMapOf(corners);
  if (!map) return out;
  const std::array<double, 8>& h = map->h;

  GreyPicture& g = out.picture;
  g.width = static_cast<int32_t>(std::lround(cardW + 2 * margin));
  g.height = static_cast<int32_t>(std::lround(cardH + 2 * margin));
  g.format = picture.format;
  g.depth = picture.depth;
  g.fileDpi = 0;
  g.tone.resize(static_cast<size_t>(g.width) * g.height);
  const int32_t w = picture.width, hh = picture.height;
  auto tone = [&](int32_t x, int32_t y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, hh - 1);
    return static_cast<double>(picture.tone[static_cast<size_t>(y) * w + x]);
  };
  for (int32_t oy = 0; oy < g.height; ++oy) {
    for (int32_t ox = 0; ox < g.width; ++ox) {
      const double u = ox + 0.5 - margin, v = oy + 0.5 - margin;
      const double q = h[6] * u + h[7] * v + 1.0;
      // A point the map sends beyond the picture (or nowhere, where q
      // vanishes) takes the tone of its edge: clamped to a pixel past the
      // edge before it becomes an integer.
      auto inside = [](double s, int32_t size) {
        return std::isfinite(s) ? std::clamp(s, -1.0, static_cast<double>(size)) : -1.0;
      };
      const double x = inside((h[0] * u + h[1] * v + h[2]) / q - 0.5, w);
      const double y = inside((h[3] * u + h[4] * v + h[5]) / q - 0.5, hh);
      const auto x0 = static_cast<int32_t>(std::floor(x)), y0 = static_cast<int32_t>(std::floor(y));
      const double fx = x - x0, fy = y - y0;
      const double t = (1 - fy) * ((1 - fx) * tone(x0, y0) + fx * tone(x0 + 1, y0)) +
                       fy * ((1 - fx) * tone(x0, y0 + 1) + fx * tone(x0 + 1, y0 + 1));
      g.tone[static_cast<size_t>(oy) * g.width + ox] =
          static_cast<uint8_t>(std::clamp(std::lround(t), 0L, 255L));
    }
  }
  return out;
}

}  // namespace tessaro::import
