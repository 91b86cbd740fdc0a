/*
 * Sets ceilings for outline segments and pieces by fitting as many cards as the picture's area
 * allows at the lowest resolution and multiplying by one card's worst case.
 */
#include "image/trace_budget.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

TraceBudget TraceBudgetFor(int64_t width, int64_t height) {
  const double pixelsPerMm = kBudgetLowestDpi / 25.4;
  const double cardPixels = kBudgetCardWidthMm * kBudgetCardHeightMm * pixelsPerMm * pixelsPerMm;
  // Negative sides count as zero, and the floor of one card gives even an empty picture a full
  // card's budget: 1 + 80 * 6 = 481 pieces, times 4 is 1924.
  const double cards =
      std::max(1.0, static_cast<double>(std::max<int64_t>(width, 0)) *
                        static_cast<double>(std::max<int64_t>(height, 0)) / cardPixels);
  const double holesPerCard = kBudgetColumns * kBudgetHolesPerColumn;
  const double outlineMm = 2.0 * (kBudgetCardWidthMm + kBudgetCardHeightMm) +
                           holesPerCard * 2.0 * (kBudgetHoleWidthMm + kBudgetHoleHeightMm);
  const double segmentsPerCard = outlineMm * pixelsPerMm * std::sqrt(2.0);
  const double piecesPerCard = 1.0 + holesPerCard;
  return {static_cast<int64_t>(std::ceil(cards * segmentsPerCard * kBudgetSegmentAllowance)),
          static_cast<int64_t>(std::ceil(cards * piecesPerCard * kBudgetPieceAllowance))};
}

}  // namespace tessaro
