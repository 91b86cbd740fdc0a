#include "shape/likelihood.h"

#include <cmath>
#include <numbers>

#include "base/errors.h"

namespace tessaro {

namespace {

// Points beyond 2*pi standard deviations score 0.
constexpr double kCutOff = 4.0 * std::numbers::pi * std::numbers::pi;

}  // namespace

void Schuine::SetShape(double xx, double yy, double xy, RealPoint centre) {
  Centre = centre;
  const double h = xx * yy - xy * xy;
  // Storing S / det(S) lets Likelihood read the inverse of S directly:
  // S^-1 = [[yy, -xy], [-xy, xx]] / h.
  SpreadX = xx / h;
  SpreadY = yy / h;
  SpreadXY = xy / h;
  degenerate_ = !(h > 0.0) || !std::isfinite(h) || !std::isfinite(SpreadX) ||
                !std::isfinite(SpreadY) || !std::isfinite(SpreadXY);
  if (degenerate_) {
    // A hole of no area (or an impossible moment matrix) has no spread to
    // measure against; it scores 0 everywhere instead of spreading NaN.
    SpreadX = 0.0;
    SpreadY = 0.0;
    SpreadXY = 0.0;
    console_->WriteLine("Degenerate hole ignored");
  }
}

void Schuine::GetCoefficients(double& spreadX, double& spreadY, double& spreadXY) const {
  spreadX = SpreadX;
  spreadY = SpreadY;
  spreadXY = SpreadXY;
}

double Schuine::Mahalanobis(RealPoint P) const {
  const double dx = P.x - Centre.x;
  const double dy = P.y - Centre.y;
  return dx * dx * SpreadY - 2.0 * SpreadXY * dx * dy + dy * dy * SpreadX;
}

double Schuine::Likelihood(RealPoint P) const {
  if (degenerate_) return 0.0;
  const double q = Mahalanobis(P);
  if (!(q >= 0.0)) console_->WriteLine("ALARM");
  // q == kCutOff itself is kept; NaN fails "q <= kCutOff" and scores 0.
  if (!(q <= kCutOff)) return 0.0;
  const double score = std::exp(-q / 2.0);
  if (!std::isfinite(score))
    throw NumericError("Likelihood: overflow for a moment matrix that is not positive definite");
  return score;
}

}  // namespace tessaro
