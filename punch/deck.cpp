/*
 * Stacks one card per text line from top to bottom and sizes the page to the stack unless a size
 * is given. Centres are first set relative to the stack, then shifted once the page size is known.
 * The layout does not enforce a fit; CardsFitPage tests that separately.
 */
#include "punch/deck.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/errors.h"
#include "punch/card_geometry.h"

namespace tessaro::punch {
namespace {

constexpr double kCardWidthMm = kCardWidthIn * kMmPerInch;
constexpr double kCardHeightMm = kCardHeightIn * kMmPerInch;

// Width and height of the box around a card turned by the angle.
PageSizeMm TurnedExtent(double rotationDeg) {
  const double a = rotationDeg * std::numbers::pi / 180.0;
  const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
  // At 90 degrees the 187.325 by 82.55 mm card needs a box 82.55 wide and 187.325 high.
  return {kCardWidthMm * c + kCardHeightMm * s, kCardWidthMm * s + kCardHeightMm * c};
}

}  // namespace

PageSpec LayOutDeck(const std::vector<std::string>& lines, const std::vector<double>& rotationsDeg,
                    bool front, double dpi, std::optional<PageSizeMm> pageSize) {
  // No rotations means all cards are upright and a single one serves every card; two for three
  // cards are refused.
  if (rotationsDeg.size() > 1 && rotationsDeg.size() != lines.size()) {
    throw TessaroError(std::to_string(rotationsDeg.size()) + " rotations for " +
                       std::to_string(lines.size()) +
                       " cards: give one rotation for all cards or one per card");
  }
  PageSpec page;
  page.dpi = dpi;
  double stackWidth = kCardWidthMm + 2 * kDeckMarginMm;
  double stackHeight = kDeckMarginMm;
  std::vector<PageSizeMm> extents;
  for (size_t i = 0; i < lines.size(); ++i) {
    CardSpec card;
    card.text = lines[i];
    card.front = front;
    card.rotationDeg = rotationsDeg.empty() ? 0.0 : rotationsDeg[rotationsDeg.size() == 1 ? 0 : i];
    const PageSizeMm extent = TurnedExtent(card.rotationDeg);
    stackWidth = std::max(stackWidth, extent.width + 2 * kDeckMarginMm);
    card.centreYmm = stackHeight + extent.height / 2;
    stackHeight += extent.height + kDeckMarginMm;
    page.cards.push_back(card);
  }
  // The loop adds a margin below each card, so only an empty deck still lacks its lower one.
  if (lines.empty()) stackHeight += kDeckMarginMm;
  page.widthMm = pageSize ? pageSize->width : stackWidth;
  page.heightMm = pageSize ? pageSize->height : stackHeight;
  // Spare height is split evenly: a 200 mm stack on a 297 mm page moves down 48.5 mm. A stack that
  // is too tall keeps its top margin and runs over the bottom.
  const double top = std::max(0.0, (page.heightMm - stackHeight) / 2);
  for (CardSpec& card : page.cards) {
    card.centreXmm = page.widthMm / 2;
    card.centreYmm += top;
  }
  return page;
}

PageSpec DeckPage(const std::vector<std::string>& lines, double dpi) {
  return LayOutDeck(lines, {}, false, dpi, std::nullopt);
}

bool CardsFitPage(const PageSpec& page) {
  for (const CardSpec& card : page.cards) {
    const PageSizeMm extent = TurnedExtent(card.rotationDeg);
    // Touching the page edge still counts as fitting; overlap between cards is not tested.
    if (card.centreXmm - extent.width / 2 < 0 || card.centreXmm + extent.width / 2 > page.widthMm ||
        card.centreYmm - extent.height / 2 < 0 ||
        card.centreYmm + extent.height / 2 > page.heightMm) {
      return false;
    }
  }
  return true;
}

}  // namespace tessaro::punch
