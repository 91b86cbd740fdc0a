// Test helper: one card on a 254 x 127 mm page (10 x 5 inches), centred, and
// where a hole of it must land on the page, worked out from the card's
// dimensions in inches independently of the renderer.
#pragma once

#include <cmath>
#include <numbers>
#include <string>

#include "punch/punch.h"

namespace tessaro::testing {

inline constexpr double kCardW = 7.375, kCardH = 3.25;  // inches
inline constexpr double kPageWIn = 10.0, kPageHIn = 5.0;

inline punch::PageSpec OneCard(const std::string& text, double dpi, bool front = false,
                               double rotationDeg = 0.0, double pageHIn = kPageHIn) {
  punch::PageSpec page;
  page.widthMm = kPageWIn * 25.4;
  page.heightMm = pageHIn * 25.4;
  page.dpi = dpi;
  punch::CardSpec card;
  card.text = text;
  card.centreXmm = page.widthMm / 2;
  card.centreYmm = page.heightMm / 2;
  card.front = front;
  card.rotationDeg = rotationDeg;
  page.cards = {card};
  return page;
}

struct PagePoint {
  double x, y;  // page pixels, continuous
};

// Centre of the hole of card column (1..80) and row index (0 = row 12, 1 =
// row 11, 2 = row 0, ..., 11 = row 9) for the card of OneCard.
inline PagePoint HoleCentre(int column, int rowIndex, double dpi, bool front = false,
                            double rotationDeg = 0.0, double pageHIn = kPageHIn) {
  const double xFront = 0.251 + (column - 1) * 0.087;
  const double u = front ? xFront : kCardW - xFront;
  const double lx = u - kCardW / 2, ly = 0.25 + rowIndex * 0.25 - kCardH / 2;
  const double a = rotationDeg * std::numbers::pi / 180.0;
  const double ox = std::cos(a) * lx - std::sin(a) * ly, oy = std::sin(a) * lx + std::cos(a) * ly;
  return {(kPageWIn / 2 + ox) * dpi, (pageHIn / 2 + oy) * dpi};
}

}  // namespace tessaro::testing
