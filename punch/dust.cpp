#include "punch/dust.h"

#include <cmath>
#include <numbers>
#include <random>

namespace tessaro::punch {
namespace {

// Uniform in [0, 1) from the raw engine output, so that the same seed gives
// the same page with every standard library (the distributions of <random>
// are not specified bit for bit; mt19937 is).
class Uniform {
 public:
  explicit Uniform(uint32_t seed) : engine_(seed) {}
  double operator()() { return static_cast<double>(engine_()) / 4294967296.0; }

 private:
  std::mt19937 engine_;
};

}  // namespace

bool Speck::Covers(double px, double py) const {
  const double dx = px - centreX;
  const double dy = py - centreY;
  const double d = std::hypot(dx, dy);
  if (d >= rMax) return false;
  if (d < rMin) return true;
  const double phi = std::atan2(dy, dx);
  return d < r0 * (1.0 + a2 * std::sin(2.0 * phi + p2) + a3 * std::sin(3.0 * phi + p3));
}

std::vector<Speck> ScatterDust(const PageSpec& page, int32_t width, int32_t height,
                               const std::vector<PlacedCard>& cards) {
  std::vector<Speck> specks;
  if (page.dust.count <= 0) return specks;
  const double holeArea =
      kHoleWidthIn * page.holeScaleX * page.dpi * kHoleHeightIn * page.holeScaleY * page.dpi;
  const double area = page.dust.areaOfHole * holeArea;
  Uniform uniform(page.seed);
  specks.reserve(static_cast<size_t>(page.dust.count));
  int64_t retries = 0;
  for (int i = 0; i < page.dust.count && retries <= kDustRetriesPerPage; ++i) {
    Speck s;
    bool placed = false;
    // With clearOfEdges a speck that would touch an edge is thrown again, so
    // that it can neither join a hole nor bite into a card's outline.
    for (int attempt = 0; attempt < kDustTriesPerSpeck && retries <= kDustRetriesPerPage;
         ++attempt) {
      if (attempt > 0) ++retries;
      s.centreX = uniform() * width;
      s.centreY = uniform() * height;
      s.a2 = 0.3 * uniform();
      s.p2 = 2.0 * std::numbers::pi * uniform();
      s.a3 = 0.2 * uniform();
      s.p3 = 2.0 * std::numbers::pi * uniform();
      // Area of the star: pi r0^2 (1 + (a2^2 + a3^2) / 2).
      s.r0 = std::sqrt(area / (std::numbers::pi * (1.0 + (s.a2 * s.a2 + s.a3 * s.a3) / 2.0)));
      s.rMin = s.r0 * (1.0 - s.a2 - s.a3);
      s.rMax = s.r0 * (1.0 + s.a2 + s.a3);
      bool onCard = false;
      bool touchesEdge = false;
      for (const PlacedCard& card : cards) {
        onCard = onCard || card.IsMaterial(s.centreX, s.centreY);
        touchesEdge =
            touchesEdge || card.Classify(s.centreX, s.centreY, s.rMax + 1.5) == Cover::Mixed;
      }
      s.white = !onCard;
      if (!page.dust.clearOfEdges || !touchesEdge) {
        placed = true;
        break;
      }
    }
    if (placed) specks.push_back(s);
  }
  return specks;
}

}  // namespace tessaro::punch
