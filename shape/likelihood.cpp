#include "shape/likelihood.h"

#include <cmath>

#include "base/errors.h"

namespace tessaro {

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
    trace_.Emit(TraceKind::DegenerateHole);
  }
}

void Schuine::GetCoefficients(double& spreadX, double& spreadY, double& spreadXY) const {
  spreadX = SpreadX;
  spreadY = SpreadY;
  spreadXY = SpreadXY;
}

void Schuine::Alarm() const { trace_.Emit(TraceKind::Alarm); }

void Schuine::Overflow() {
  throw NumericError("Likelihood: overflow for a moment matrix that is not positive definite");
}

}  // namespace tessaro
