/*
 * Builds the marks drawn over a picture from a card's fitted grid and its reading. Dots, crosses
 * and frames come from CardMarksOf; character labels are placed by stepping along the grid's own
 * vectors, so they follow a tilted card, and the page's outlines are added last.
 */
#include "window/card_overlay.h"

#include <algorithm>
#include <cmath>

#include "shape/grid.h"

namespace tessaro {

namespace {

bool Holds(const std::vector<int32_t>& columns, int32_t column) {
  return std::find(columns.begin(), columns.end(), column) != columns.end();
}

}  // namespace

CardMarks CardOverlay(const ScanPage* page, const ScanCard& card, const CardReading& reading,
                      const std::vector<int32_t>& corrected) {
  CardMarks marks;
  // Without a fitted grid there is nothing to place marks on, and only the outlines are returned.
  if (card.gridFitted) {
    std::vector<int32_t> framed;
    // A doubt mark names grid column 81 - k for card column k.
    for (int32_t gridColumn : card.doubtMarks)
      if (!Holds(corrected, kGridColumns + 1 - gridColumn)) framed.push_back(gridColumn);
    marks = CardMarksOf(card.grid, reading.cells, framed);
    const CardGrid& g = card.grid;
    const double rowPitch = std::hypot(g.rowStep.x, g.rowStep.y);
    if (reading.outcome == CardReading::Outcome::Decoded && rowPitch > 0) {
      // Card column k is grid column index 80 - k; grid row index 11 is
      // row 12 (shape/grid.h), the card's top side.
      for (size_t i = 0; i < reading.text.size(); ++i) {
        const auto column = static_cast<int32_t>(i) + 1;
        // For card column 1, c is 79; with 12 rows r is 11.75, three quarters of a row beyond row
        // 12.
        const double c = kGridColumns - column, r = kGridRows - 1 + kLabelAboveRows;
        ColumnLabel label;
        label.at = {g.origin.x + c * g.columnStep.x + r * g.rowStep.x,
                    g.origin.y + c * g.columnStep.y + r * g.rowStep.y};
        label.height = kLabelHeightRows * rowPitch;
        label.text = std::string(1, reading.text[i]);
        // An unknown column is marked like a doubtful one.
        label.doubtful = Holds(reading.doubtfulColumns, column) ||
                         Holds(reading.unknownColumns, column);
        marks.labels.push_back(std::move(label));
      }
    }
  }
  if (page != nullptr)
    for (const ScanCard& c : page->cards)
      if (!c.outline.empty()) marks.outlines.push_back(c.outline);
  return marks;
}

}  // namespace tessaro
