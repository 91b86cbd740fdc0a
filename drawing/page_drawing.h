// The result drawing of a page read, made from the values ReadScan returns
// (ScanPage::drawn, reading/drawn_page.h), as outlines for the window and as
// pixels for tessaro-read's --drawing PNG. Coordinates are pixels of the
// picture read (x right, y down); the drawing has its size.
#pragma once

#include "base/types.h"
#include "drawing/colour_cycle.h"
#include "image/raster.h"
#include "image/vector_drawing.h"
#include "reading/read_scan.h"

namespace tessaro {

// The kept pieces owner group by owner group in the colour cycle (going on
// from where `colours` stands, and leaving it where the drawing stopped),
// the fitted card model over each card candidate in black.
VectorDrawing PageOutlines(const ScanPage& page, ColourCycle& colours);

// The outlines' pixels, then the cards' marks in the order they were read:
// for each card, the marks of the card read before it wiped in white, its
// own grid dots in black and its doubt frames in kDoubtColour. So the last
// card with a grid keeps its marks. Empty when no cards were found.
Raster PageDrawing(const ScanPage& page, ColourCycle& colours);

// The polygon closed (from its last point to the first, then on),
// coordinates rounded half to even.
void DrawPolygon(const Jordan& polygon, Raster& bitmap, Colour colour);

}  // namespace tessaro
