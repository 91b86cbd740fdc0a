// The orientation rule: the code, the print and a clear cut corner vote, and
// a card is sure only when one votes and none disagrees; the half turn
// renumbers cells and grid alike.
#include "reading/orientation.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

#include "shape/grid.h"

namespace tessaro {
namespace {

// Puts the fitted corner first and gives the three others one score. Corners(31.7, 14.8) stands
// for a clear cut, Corners(12.6, 12.5) for none.
CornerScores Corners(double fitted, double others) { return {fitted, others, others, others}; }

// One row of evidence and the verdict expected from it. `asFitted` and `halfTurned` are the
// numbers of columns, out of 80, that decode each way. `print` comes last with a default, so that
// rows without a print vote can leave it out.
struct VerdictCase {
  const char* name;
  CornerScores corners;
  int32_t asFitted, halfTurned;
  bool halfTurn, sure;
  PrintSays print = PrintSays::Nothing;
};

// The code votes from a lead of three columns (80 against 77) but not of two (78 against 80). A
// corner at 31.7 against 14.8 votes, one at 14.2 against 10.0 does not. Where votes clash, the
// expected turn follows the code against the print, and either of them against the corner, but is
// not sure. With no vote the card stays as fitted, also not sure.
TEST(Orientation, CodePrintAndCornerVoteAndMustAgree) {
  const VerdictCase cases[] = {
      {"clear corner, code agrees", Corners(31.7, 14.8), 80, 60, false, true},
      {"clear corner, code silent (numbers)", Corners(31.7, 14.8), 80, 80, false, true},
      {"clear corner, code one column apart", Corners(31.7, 14.8), 78, 80, false, true},
      {"no cut, code favours the half turn", Corners(12.6, 12.5), 60, 80, true, true},
      {"no cut, code favours as fitted", Corners(12.6, 12.5), 80, 77, false, true},
      {"no cut, code silent", Corners(12.6, 12.5), 80, 80, false, false},
      {"no cut, two columns apart is not decisive", Corners(12.6, 12.5), 78, 80, false, false},
      {"all corners score 0", Corners(0.0, 0.0), 80, 80, false, false},
      {"mark like a cut, code overrules the corner", Corners(31.5, 31.4), 50, 80, true, true},
      {"no cut, numbers, print says turned", Corners(12.6, 12.5), 80, 80, true, true,
       PrintSays::HalfTurned},
      {"no cut, code and print agree", Corners(12.6, 12.5), 80, 60, false, true,
       PrintSays::AsFitted},
      {"no cut, code and print disagree", Corners(12.6, 12.5), 60, 80, true, false,
       PrintSays::AsFitted},
      {"clear corner, code says turned", Corners(31.7, 14.8), 60, 80, true, false},
      {"clear corner, print says turned", Corners(31.7, 14.8), 80, 80, true, false,
       PrintSays::HalfTurned},
      {"clear corner, code and print agree", Corners(31.7, 14.8), 80, 60, false, true,
       PrintSays::AsFitted},
      {"corner clear only by a little, print says turned", Corners(14.2, 10.0), 80, 80, true,
       true, PrintSays::HalfTurned},
  };
  for (const VerdictCase& c : cases) {
    const OrientationVerdict v = WeighOrientation(c.corners, c.asFitted, c.halfTurned, c.print);
    EXPECT_EQ(v.halfTurn, c.halfTurn) << c.name;
    EXPECT_EQ(v.sure, c.sure) << c.name;
  }
}

// Digit rows 9 to 0 carry the print and rows 11 and 12 little of it, so the low pair stands last
// on a card as fitted and first on a turned one. Even, faint, absent or irregular shares must give
// no vote.
TEST(Orientation, PrintRowsTellWhichEndIsTheTop) {
  // Shares of printed unpunched cells per grid row: row 9 first, row 12 last.
  using Rows = std::array<double, kGridRows>;
  const struct {
    const char* name;
    Rows rows;
    PrintSays says;
  } cases[] = {
      {"front upright", {.8, .8, .8, .8, .8, .8, .8, .8, .8, .8, 0.1, 0.05}, PrintSays::AsFitted},
      {"front turned", {0.0, 0.1, .8, .8, .8, .8, .8, .8, .8, .8, .8, .8}, PrintSays::HalfTurned},
      {"field print over rows 12 and 11",
       {.7, .7, .7, .7, .7, .7, .7, .7, .7, .7, 0.35, 0.3},
       PrintSays::AsFitted},
      {"back: no print", {0, 0, 0, 0, 0.01, 0, 0, 0, 0, 0, 0, 0}, PrintSays::Nothing},
      {"print everywhere", {.6, .6, .6, .6, .6, .6, .6, .6, .6, .6, .6, .6}, PrintSays::Nothing},
      {"faint print, too little to tell", {.2, .2, .2, .2, .2, .2, .2, .2, .2, .2, 0, 0},
       PrintSays::Nothing},
      {"a form of its own, printed at the 12 end",
       {.13, .21, .22, .22, .41, .46, .81, .09, .23, .11, .57, .64},
       PrintSays::Nothing},
      {"standard digits with a name over one row",
       {.6, .75, .75, .27, .58, .71, .95, .94, .86, .85, .39, .35},
       PrintSays::AsFitted},
  };
  for (const auto& c : cases) EXPECT_EQ(WeighPrintRows(c.rows), c.says) << c.name;
}

TEST(Orientation, ClearCutIsTheBestCornerWhicheverItIs) {
  EXPECT_TRUE(HasClearCut({31.7, 14.8, 13.7, 11.2}));
  EXPECT_TRUE(HasClearCut({13.7, 11.3, 31.6, 14.6}));  // the mirror corner: a face-up card
  // One close rival is enough to spoil a cut: 31.5 against 31.4 is not clear, although the other
  // two corners lie far below.
  EXPECT_FALSE(HasClearCut({31.5, 31.4, 12.6, 12.5}));
  EXPECT_FALSE(HasClearCut({0.0, 0.0, 0.0, 0.0}));
}

TEST(Orientation, NamesAndMirrorImage) {
  EXPECT_STREQ(OrientationName(CardOrientation::AsIs), "as-is");
  EXPECT_STREQ(OrientationName(CardOrientation::HalfTurn), "half-turn");
  EXPECT_STREQ(OrientationName(CardOrientation::Mirrored), "mirrored");
  EXPECT_STREQ(OrientationName(CardOrientation::MirroredHalfTurn), "mirrored-half-turn");
  for (auto o : {CardOrientation::AsIs, CardOrientation::HalfTurn, CardOrientation::Mirrored,
                 CardOrientation::MirroredHalfTurn})
    EXPECT_EQ(Mirrored(Mirrored(o)), o);
  // The loop alone would also accept a mirror that paired HalfTurn with Mirrored; this line fixes
  // that mirroring keeps the half turn.
  EXPECT_EQ(Mirrored(CardOrientation::HalfTurn), CardOrientation::MirroredHalfTurn);
}

TEST(Orientation, HalfTurnKeepsEveryCellWhereItIs) {
  RealPoint origin{100.0, 400.0}, column{13.1, 0.4}, row{0.9, -37.3};
  RealPoint o = origin, c = column, r = row;
  HalfTurnGrid(o, c, r);
  punten cells = {{0, 0}, {1, 1}, {80, 12}, {3, 7}, {0, 0}};
  punten turned = cells;
  HalfTurnCells(turned);
  EXPECT_EQ(turned[0], (IntPoint{0, 0}));
  EXPECT_EQ(turned[4], (IntPoint{0, 0}));  // no cell stays no cell
  // Skips the first and last entries, which are no cells and have no place on the grid.
  for (size_t k = 1; k + 1 < cells.size(); ++k) {
    const IntPoint a = cells[k], b = turned[k];
    // Cell (1, 1) lies at the origin, hence the steps of x - 1 and y - 1. After the turn cell (3,
    // 7) is (78, 6), and the turned grid must put that at the same pixel.
    const double ax = origin.x + (a.x - 1) * column.x + (a.y - 1) * row.x;
    const double ay = origin.y + (a.x - 1) * column.y + (a.y - 1) * row.y;
    const double bx = o.x + (b.x - 1) * c.x + (b.y - 1) * r.x;
    const double by = o.y + (b.x - 1) * c.y + (b.y - 1) * r.y;
    // A small tolerance, because the two sums reach the same place by different steps and round
    // differently.
    EXPECT_NEAR(ax, bx, 1e-9);
    EXPECT_NEAR(ay, by, 1e-9);
  }
}

TEST(Orientation, DecodableColumnsCountsTableEntriesBothWays) {
  std::array<std::string, 63> table;
  table[0] = "?";
  // The blank needs an entry of its own, or the 79 unpunched columns would not count as decodable.
  table[1] = " " + std::string(12, ' ');
  // An entry is the character and then twelve places for rows 12, 11, 0, 1, ..., 9, so marks in
  // the first and fourth place mean 12-1.
  table[2] = "A" + std::string("O  O        ");  // rows 12 and 1
  // Grid column 80 is card column 1; grid row 12 is row 12, grid row 9 row 1.
  punten cells = {{0, 0}, {80, 12}, {80, 9}};
  // As fitted: card column 1 is "A", the 79 others blank.
  EXPECT_EQ(DecodableColumns(cells, table, false), 80);
  // Turned: rows 9 and 6 of card column 80, in no entry.
  EXPECT_EQ(DecodableColumns(cells, table, true), 79);
}

}  // namespace
}  // namespace tessaro
