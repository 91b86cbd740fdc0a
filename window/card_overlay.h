// The overlay of a card shown in the window, one vector layer in the pixels
// of the picture read (window/picture_frame.h moves it into the file's):
// the traced outline of every card of the page, and for the card chosen its
// grid dots and crosses, an orange frame round each doubtful column that was
// not corrected, and above each column the character it reads, doubtful
// ones marked, where a card punch prints them: in the card's top margin, the
// card's "up" being the grid's row 12 side whatever way the card lies.
#pragma once

#include <cstdint>
#include <vector>

#include "reading/card_marks.h"
#include "reading/read_scan.h"

namespace tessaro {

// Of the column pitch: a character's height, and how far its centre lies
// from row 12's cell centres towards the card's top edge (one row pitch away).
inline constexpr double kLabelHeightRows = 0.45;
inline constexpr double kLabelAboveRows = 0.75;

// `reading` is the card's reading with its corrections laid over it;
// `corrected` the card columns (1..80) corrected by hand. `page` may be
// nullptr (no outlines then).
CardMarks CardOverlay(const ScanPage* page, const ScanCard& card, const CardReading& reading,
                      const std::vector<int32_t>& corrected);

}  // namespace tessaro
