// The trace budget: how many outline segments and pieces a page of cards can
// have at most, from the page's area and the card and hole sizes. A picture
// of noise (a checkerboard, a grainy photograph) has far more, all of them
// too small to be cards; the trace stops there instead of following them to
// the end. Sizes in millimetres, areas in pixels.
//
// The densest page of cards is one covered with cards punched as densely as
// a code punches, seen at the lowest resolution at which the reader still
// reads them (the fewer pixels a card covers, the more cards fit in the same
// pixels). Every outline edge may be slanted, which makes its
// stair of segments up to sqrt(2) times as long as the edge; dust and specks
// of the ground may add as many pieces again as the allowance says.
#pragma once

#include <cstdint>
#include <string>

#include "base/errors.h"

namespace tessaro {

// The card model's outline and hole (shape/card_geometry.h, which this layer
// does not see; the reading checks at compile time that they agree).
inline constexpr double kBudgetCardWidthMm = 187.0;
inline constexpr double kBudgetCardHeightMm = 83.0;
inline constexpr double kBudgetHoleWidthMm = 1.425;
inline constexpr double kBudgetHoleHeightMm = 3.5;
inline constexpr int32_t kBudgetColumns = 80;
// No character of the card code punches more than 3 of the 12 rows of a
// column; twice that leaves room for codes of other tables.
inline constexpr int32_t kBudgetHolesPerColumn = 6;
// Cards are still read at 50 dpi (a hole is then under 3 pixels wide).
inline constexpr double kBudgetLowestDpi = 50.0;
// Pieces and segments of dust, scanner specks and frayed edges, as a
// multiple of those of the cards themselves.
inline constexpr double kBudgetPieceAllowance = 4.0;
inline constexpr double kBudgetSegmentAllowance = 2.0;

inline constexpr const char* kTooManyPiecesMessage = "too many pieces: not a scan of cards";

struct TraceBudget {
  int64_t maxSegments = 0;
  int64_t maxPieces = 0;
};

// The budget of a picture of width x height pixels (at least one card's).
TraceBudget TraceBudgetFor(int64_t width, int64_t height);

// The trace stopped at the budget; what() is kTooManyPiecesMessage.
class TooManyPiecesError : public TessaroError {
 public:
  TooManyPiecesError() : TessaroError(kTooManyPiecesMessage) {}
};

}  // namespace tessaro
