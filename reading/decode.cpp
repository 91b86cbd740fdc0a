// Column decoding: card column k is grid column 81 - k (seen from the back
// the columns run right to left); pattern position p is grid row 13 - p.
#include <string>
#include <utility>
#include <vector>

#include "reading/pipeline.h"
#include "shape/grid.h"

namespace tessaro {

void ReadingPipeline::DecodeCells(punten holeCells, CardReading& reading) {
  HoleCells = std::move(holeCells);
  DecodeCard(reading);
}

void ReadingPipeline::DecodeCard(CardReading& reading) {
  const CodeTableLoad load = LoadCodeTable();
  // On failure only outcome and codeTable are set; text, unknownColumns and punched keep what they
  // held.
  if (!load) {
    reading.outcome = CardReading::Outcome::CodeTableFailed;
    reading.codeTable = load;
    return;
  }
  std::string ColumnPatterns[kGridColumns];
  for (auto& pattern : ColumnPatterns) pattern.assign(kGridRows, ' ');
  for (size_t j = 1; j < HoleCells.size(); ++j) {
    const IntPoint cell = HoleCells[j];
    // Skipping is needed here, as such a cell would index outside ColumnPatterns.
    if (cell.x < 1 || cell.x > kGridColumns || cell.y < 1 || cell.y > kGridRows) {
      trace_.Emit(TraceKind::HoleOutsideGrid, {static_cast<int64_t>(j)});
      continue;
    }
    // Both axes are mirrored, then made zero-based: cell (80, 12) sets mark 0 of card column 1.
    // With measured cells this loop only reports holes off the grid.
    if (!reading.cells.measured) ColumnPatterns[(81 - cell.x) - 1][(13 - cell.y) - 1] = 'O';
  }
  if (reading.cells.measured) {
    // Here i and j count from 0, so i = 79, j = 11 reaches that same mark.
    for (int i = 0; i < kGridColumns; ++i)
      for (int j = 0; j < kGridRows; ++j)
        if (reading.cells.Punched(i, j)) ColumnPatterns[(80 - i) - 1][(12 - j) - 1] = 'O';
  }

  const int decodedColumns = DecodedColumns;
  std::string text;
  std::vector<int32_t> unknown;
  for (int k = 1; k <= decodedColumns; ++k) {
    const std::string& pattern = ColumnPatterns[k - 1];
    int found = 0;
    // The first matching entry wins; its character 0 is the text, 1 to 12 the marks.
    for (int e = 1; e <= 62; ++e) {
      if (CodeTable[e].compare(1, 12, pattern) == 0) {
        found = e;
        break;
      }
    }
    if (found) {
      text.push_back(CodeTable[found][0]);
    } else {
      // Entry 0 supplies the substitute, keeping one character per decoded column.
      text.push_back(CodeTable[0][0]);
      unknown.push_back(k);
    }
  }
  trace_.Emit(TraceKind::CardRendered, {decodedColumns, unknown.empty() ? 0 : 1}, {}, text);
  reading.outcome = CardReading::Outcome::Decoded;
  reading.codeTable = load;
  reading.text = std::move(text);
  reading.unknownColumns = std::move(unknown);
  // Stores every grid column, also those past decodedColumns.
  reading.punched.assign(std::begin(ColumnPatterns), std::end(ColumnPatterns));
}

}  // namespace tessaro
