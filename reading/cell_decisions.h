// Every cell of a fitted punch grid judged from the scan's pixels.
//
// A cell's hole rectangle (0.055 in across the column, 0.125 in along it, the
// punched hole's size) is centred on the cell's grid point and laid along the
// grid's column and row steps, so it turns and scales with the fitted grid.
// Its fill is the fraction of the scan pixels whose centres lie inside it
// that are black (hole-coloured: the ground seen through the card). A cell is
// punched when its fill reaches kPunchedFill, its middle is black throughout
// and the hole ends at its rectangle on at least one side both along and
// across the column, whatever pieces the trace made of it: a
// hole merged with print or dust is still open, print that passed the hole
// screening beside a cell does not open it, and a bold stroke of print that
// runs through the cell along the column is no hole.
//
// Coordinates are those of the outlines: pixel (x, y) covers [x, x+1) x
// [y, y+1), y down. Cells are indexed by grid column index i (0..79) and row
// index j (0..11) as in shape/grid.h. Pure data and functions: no state.
#pragma once

#include <array>
#include <cstdint>

#include "base/types.h"
#include "image/scan.h"
#include "shape/card_geometry.h"
#include "shape/grid.h"

namespace tessaro {

// The hole rectangle in grid steps: 0.055 in of the 0.087 in column pitch,
// 0.125 in of the 0.25 in row pitch.
inline constexpr double kHoleWidthInColumnSteps = card::kHoleWidthIn / card::kColumnPitchIn;
inline constexpr double kHoleHeightInRowSteps = card::kHoleHeightIn / card::kRowPitchIn;

// A cell is punched when at least this fraction of its hole rectangle is
// black. Open holes fill 0.75 - 1.0 of the rectangle on the real cards and
// 0.97 - 1.0 on rendered ones (less where the grid sits a pixel off or the
// scan's threshold shrank the hole); the printed digits, numbers and field
// lines of a front fill at most 0.25 on the real cards; the letters of a bold
// stamp up to 0.62 (they are told apart by the middle, below); dust touching
// a hole leaves it near 1.
inline constexpr double kPunchedFill = 0.6;

// The caps: strips just above and below the hole rectangle, as wide as it and
// 0.03 in high (0.125 in of card lie between two holes of a column; the caps
// stay clear of the next row's holes and print), and the flanks: strips left
// and right of it, as high as it and 0.012 in wide (0.032 in of card lie
// between two columns' holes). A hole ends at its rectangle, so at least one
// cap and one flank are mostly card; a stroke of a bold stamp crossing the
// cell or a speck of dust larger than a hole over it blackens both. When both
// caps or both flanks are at least kClosedCapFill black the cell is not
// punched. Print or a speck touching a hole blackens one of them, or both
// only in part.
inline constexpr double kCapHeightInRowSteps = 0.03 / 0.25;
inline constexpr double kFlankWidthInColumnSteps = 0.012 / 0.087;
inline constexpr double kClosedCapFill = 0.5;

// The middle of the hole rectangle: this share of its width and height, and
// the black fraction it needs for an open hole. An open hole leaves its middle
// wholly black even with the grid a fifth of a hole's width off (1.000 on
// every hole of the real and rendered cards measured); the letters of a bold
// stamp that fill 0.6 of a rectangle leave white inside its middle (at most
// 0.86 black measured).
inline constexpr double kCoreShare = 0.6;
inline constexpr double kOpenCoreFill = 0.93;

// Below this many pixel centres in a hole rectangle (a hole at about 66 dpi)
// a pixel or two of threshold noise moves a fill by a tenth and more: the
// cells are not measured and the screened holes alone are read.
inline constexpr double kFewestRectanglePixels = 30.0;

// Below this many pixel centres inside one cell's rectangle (a cell lying
// mostly off the picture, say) the rectangle says nothing about its cell.
inline constexpr int kFewestCellPixels = 4;

// The margins of a decision. A punched cell is beyond doubt when its
// rectangle is at least kSurelyOpenFill black (a twentieth above the rule's
// threshold; open holes fill 0.75 and more on the real cards), its middle
// wholly black and its whiter cap or flank mostly card; an unpunched cell when its rectangle is
// less than kSurelyShutFill black (printed digits and lines fill at most 0.25 on the real fronts)
// or a stroke runs on past both caps or both flanks. Any other cell could go the other way with a
// little more dust, print or grid error: a hole half covered by a speck (fill 0.58-0.66, middle
// 0.77-0.86 on the dusty renders) looks much like a letter of a bold stamp.
inline constexpr double kSurelyOpenFill = 0.65;
inline constexpr double kSurelyOpenCore = 0.98;
inline constexpr double kSurelyEndedCap = 0.3;
inline constexpr double kSurelyShutFill = 0.4;
inline constexpr double kSurelyRunOnCap = 0.75;

// Print on a card's front: the digits 0-9 printed in rows 0-9 of every
// column leave a little black in most cells that are not punched; the back
// of a card leaves them white but for dust. A cell shows print when at least
// kPrintFill of its rectangle is black, and a card shows print when at least
// kPrintedShare of its unpunched cells do (0.69-0.78 of them on the real
// fronts, none on their backs; faint print that the threshold loses in part
// still leaves far more than dust does).
inline constexpr double kPrintFill = 0.03;
inline constexpr double kPrintedShare = 0.3;

struct CellDecisions {
  static constexpr int kCells = kGridColumns * kGridRows;
  static constexpr int Index(int i, int j) { return i * kGridRows + j; }

  bool measured = false;                 // false: no grid to measure with
  // Judged by sub-pixel coverage on the grey picture (reading/cell_coverage.h),
  // with that rule's margins.
  bool byCoverage = false;
  std::array<float, kCells> fill{};      // black fraction of each hole rectangle, 0..1
  // The share of each rectangle that print darkens: its fill, or the ink
  // judged on the grey picture (reading/print_on_grey.h).
  std::array<float, kCells> printFill{};
  std::array<float, kCells> capFill{};   // black fraction of the whiter of its two caps
  std::array<float, kCells> coreFill{};  // black fraction of the rectangle's middle
  std::array<bool, kCells> punched{};

  float CoreFill(int i, int j) const { return coreFill[static_cast<size_t>(Index(i, j))]; }

  float Fill(int i, int j) const { return fill[static_cast<size_t>(Index(i, j))]; }
  float PrintFill(int i, int j) const { return printFill[static_cast<size_t>(Index(i, j))]; }
  float CapFill(int i, int j) const { return capFill[static_cast<size_t>(Index(i, j))]; }
  bool Punched(int i, int j) const { return punched[static_cast<size_t>(Index(i, j))]; }
  int PunchedCount() const;
  // Punched, and beyond doubt by the margins above.
  bool SurelyPunched(int i, int j) const;
  // Decided either way beyond doubt.
  bool Settled(int i, int j) const;
  // The share of the unpunched cells that show print (0 when not measured).
  double PrintedShare() const;
  // The same for each grid row alone (grid row 11 is the row fitted as row 12).
  std::array<double, kGridRows> PrintedShareByRow() const;
  bool ShowsPrint() const { return measured && PrintedShare() >= kPrintedShare; }
};

// Measures every cell of the grid (cell (i, j) at origin + i*columnStep +
// j*rowStep) on the scan and decides it. Pixels outside the picture count as
// black, as the trace counts them. Not measured when the steps are
// degenerate (parallel, or a rectangle smaller than a pixel).
// The same decisions for the grid turned half round within the card: cell
// (i, j) becomes cell (79 - i, 11 - j).
CellDecisions HalfTurned(const CellDecisions& cells);

CellDecisions DecideCells(const Scan& scan, RealPoint origin, RealPoint columnStep,
                          RealPoint rowStep);

// Cells placed one by one, as on a lattice seen at a slant
// (shape/projective_grid.h): cell (i, j)'s centre at centre[Index(i, j)],
// its rectangle laid along its column's steps. The same decisions as above
// for the cells of an affine grid.
struct CellPlacement {
  std::array<RealPoint, CellDecisions::kCells> centre;
  std::array<RealPoint, kGridColumns> columnStep, rowStep;
};
CellDecisions DecideCells(const Scan& scan, const CellPlacement& placement);

// A cell that holds a hole which passed the screening is punched unless its
// rectangle is plainly not open (fill below kPunchedFill): a speck or fibre
// inside a hole whitens its middle but leaves the hole. holeCells: (column
// 1..80, row 1..12) from index 1, (0, 0) = no cell.
void AcceptScreenedHoles(CellDecisions& cells, const punten& holeCells);

}  // namespace tessaro
