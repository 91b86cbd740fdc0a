// Dust on a scan: small specks scattered over the page, black where they lie
// on card material and white on the black ground. Each speck is a star-shaped
// blob, radius r0 (1 + a2 sin(2 phi + p2) + a3 sin(3 phi + p3)) around its
// centre, from round (a2 = a3 = 0) to irregular; its area is the given
// fraction of one (scaled) hole's area. Positions and shapes come from the
// page's seed. Units: page pixels.
#pragma once

#include <vector>

#include "punch/card_geometry.h"

namespace tessaro::punch {

struct Speck {
  double centreX = 0.0, centreY = 0.0;
  double r0 = 0.0;
  double a2 = 0.0, p2 = 0.0, a3 = 0.0, p3 = 0.0;
  double rMin = 0.0, rMax = 0.0;  // no point of the outline is nearer / farther
  bool white = false;             // on the ground (white) or on a card (black)

  bool Covers(double px, double py) const;
};

// Tries to place one speck with clearOfEdges before it is given up.
inline constexpr int kDustTriesPerSpeck = 1000;
// Tries after a speck's first, for the whole page, after which no further
// speck is placed: clear places can run out on a crowded page, and each try
// tests every card.
inline constexpr int64_t kDustRetriesPerPage = 20000;

// Up to page.dust.count specks over a page of width x height pixels: fewer
// when, with clearOfEdges, a speck finds no clear place in
// kDustTriesPerSpeck tries (it is left out) or the page's
// kDustRetriesPerPage retries are used up (placing stops).
std::vector<Speck> ScatterDust(const PageSpec& page, int32_t width, int32_t height,
                               const std::vector<PlacedCard>& cards);

}  // namespace tessaro::punch
