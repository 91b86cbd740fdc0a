// What a page's result drawing shows, as values a front draws (drawing/):
// the pieces the identification kept, in drawing order, and what reading
// each card marked, in the order the cards were read. Nothing here paints.
//
// Coordinates are pixels of the picture read (the mirror image when the
// page was read mirrored), x right, y down.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/types.h"
#include "reading/card_marks.h"
#include "reading/cell_decisions.h"
#include "reading/pipeline.h"

namespace tessaro {

// A piece kept by the identification: a card or a hole.
struct DrawnPiece {
  int32_t piece = 0;
  // Pieces are drawn owner group by owner group: the colour cycle steps
  // once before the first piece (group 0) and once wherever the group
  // number grows by one (the first piece may be in group 1 already).
  int32_t colourGroup = 0;
  // The piece's outline: its node cycle from the first node, in whole
  // pixels, drawn as a line from the first point through the others.
  std::vector<IntPoint> outline;
  // A card candidate: the card model fitted over it, drawn closed (from its
  // last point to the first, then on); none for any other piece.
  std::optional<Jordan> modelOutline;
};

// What reading one card marked, for every card read, kept or refused.
struct CardMarking {
  int32_t card = 0;  // piece number
  // A grid was fitted (Decoded or CodeTableFailed); otherwise the card was
  // refused before it and marked nothing of its own.
  bool gridFitted = false;
  // The grid dots as drawn: the grid and cells as fitted, before the
  // orientation may have turned them.
  CardGrid fittedGrid;
  CellDecisions fittedCells;
  // The grid and cells as the card ended: its doubt frames stand here, and
  // the next card read wipes its dots and frames here.
  CardGrid grid;
  CellDecisions cells;
  std::vector<int32_t> doubtMarks;  // grid columns (1..80) framed as doubtful
};

struct DrawnPage {
  std::vector<DrawnPiece> pieces;  // in drawing order
  std::vector<CardMarking> cards;  // in reading order
};

// The pieces the identification kept, in the order the result drawing
// takes them (after a successful TraceAndIdentify).
std::vector<DrawnPiece> DrawnPieces(const ReadingPipeline& pipeline);

// The grid columns (1..80) framed for the card's doubtful columns (card
// column k is grid column 81 - k).
std::vector<int32_t> DoubtMarksOf(const CardReading& reading);

}  // namespace tessaro
