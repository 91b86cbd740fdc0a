// Holes by local contrast: once the cards are found, their holes are sought
// as small regions lighter (or darker) than the card's own tone round them,
// not against one threshold for the whole page. A cream card under a white
// lid shows its holes only a few levels lighter than the card (the lid
// pressed on the card, no black ground behind it), and light that falls off
// across the page moves the card's tone further than that; a local
// background follows both.
//
// Each card (a large white region of the two-colour picture) is taken in its
// own bounding box with some ground round it. The background is the mean
// tone of the card's own pixels (white in the picture, holes found so far
// left out) in a window of about three column pitches by one and a half row
// pitches, measured on cells a little under half a hole wide; a pixel's tone
// is its box mean over a sixth of a hole either way. A pixel differs by its
// mean's distance from the background toward the ground's side. Patches of
// differing pixels start where the difference passes kNoiseSigmas times the
// noise of the card's means (at least kLeastHoleContrast) and grow into
// neighbours past kGrowSigmas times it; each patch large enough for a hole
// is cut at half its own peak (as a scanner cuts a hole at half its
// contrast, so that a faint hole keeps its size). Inside the card these
// holes are black, and black pixels within the noise of the card's tone
// white: the specks that one threshold close to the card's tone leaves go
// (anything clearly darker or lighter stays). Pixels with less than
// kLeastCardShare of card round them (the card's edge, the ground) are left
// as they are by that test; there (the card's edge and the ground next to
// it) a pixel's box mean decides instead, black when it lies off the card's
// background toward the ground by more than half the card-ground contrast
// (the two medians' difference, scaled by the background over the card's
// median: light that falls off dims card and ground alike), so that a
// threshold a few levels from the card's tone does not fray its outline.
// White regions too small for a card (specks of the ground's noise that a
// threshold close to its tone leaves) go black.
//
// Run where it is needed: when the card and the ground round it (a band a
// hole's height wide outside its bounding box; a card that fills the picture
// shows none, and is left to the threshold) differ by less than
// kClearGroundContrast tone levels (a light card on a light ground, a thin
// card on a light box). Against a black ground or a backlit card the one
// threshold already finds every hole, and the pass is not paid for.
// Pixel coordinates: x right, y down, row 0 at the top. Tones 0..255.
#pragma once

#include <cstdint>

#include "image/bitmap.h"
#include "reading/import/import.h"
#include "reading/import/regions.h"

namespace tessaro::import {

// Card and ground this many levels apart or more: the threshold alone.
inline constexpr double kClearGroundContrast = 100.0;
// The least difference from the background that counts, tone levels.
inline constexpr double kLeastHoleContrast = 1.5;
// The noise of the card's box means times this starts a patch; a patch
// grows into pixels past kGrowSigmas times it.
inline constexpr double kNoiseSigmas = 5.0;
inline constexpr double kGrowSigmas = 1.5;
// Less card than this share of a pixel's background window: the card's edge.
inline constexpr double kLeastCardShare = 0.6;
// A patch smaller than this share of a hole's area is no hole.
inline constexpr double kLeastHoleShare = 0.5;

struct LocalHoles {
  bool sought = false;      // the pass ran (the card close to the ground)
  double cardTone = 0.0;    // median tone of the largest card's pixels
  double groundTone = 0.0;  // median tone of the ground round the largest card
  double holeContrast = 0.0;  // the largest peak of a hole's patch, levels
  double threshold = 0.0;     // the highest cut of a patch, levels
  int64_t added = 0;          // pixels made black
  int64_t cleared = 0;        // pixels made white
  int64_t addedLargest = 0;   // made black less made white in the largest card
};

// Seeks the holes of every card in picture (white 0 = card, black 1), whose
// tones are grey's (the same size), and makes them black (the rest of the
// card's inside white). resolution: pixels per millimetre (from the largest
// card's area), which sizes holes and windows; card: the largest card's
// region cut out of picture (regions.h), whose tone and ground decide
// whether the pass runs (nothing else is looked at when it does not); a
// card is a white region of at least minimumPixels.
LocalHoles SeekLocalHoles(const GreyPicture& grey, Bitmap& picture, double resolution,
                          const CardRegion& card, double minimumPixels);

}  // namespace tessaro::import
