/*
 * Turns the print a card asks for into small ink rectangles and darkens the page's coverage with
 * them. FrontPrintMarks gathers the marks in the card's own frame, whatever its place on the page:
 * characters go through the glyph table and AddGlyph, field lines are single long marks.
 * PrintFronts carries each mark to the page through the card's placement, sums its ink pixel by
 * pixel in one buffer for the whole page, and applies that buffer to the coverage once at the end.
 * The cards' coverage must therefore be in the image before PrintFronts is called.
 */
#include "punch/front_print.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace tessaro::punch {
namespace {

// 5 x 7 dot letters, top row first, '#' inked.
struct Glyph {
  char c;
  // AddGlyph reads all seven rows and five characters of each, so a new glyph needs exactly that
  // shape; a row left out would be a null pointer.
  const char* rows[7];
};

// Capitals only. Callers place characters by their index, so one that is not listed, such as a
// space or a small letter, leaves a blank of full width.
constexpr Glyph kGlyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'*', {".....", "..#..", "#.#.#", ".###.", "#.#.#", "..#..", "....."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
};

const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

// Sizes of real cards, inches.
constexpr double kDigitHeightIn = 0.084;   // the form's digits, a little lower than a hole
constexpr double kDigitWidthIn = 0.055;    // as wide as a hole
constexpr double kNumberHeightIn = 0.035;  // the column numbers
constexpr double kNumberWidthIn = 0.025;
// The numbers reach from 0.0875 to 0.1225 in below the row's centre, clear of the form's digit
// above, which ends at 0.042 in.
constexpr double kNumberBelowRowIn = 0.105;  // from the row's centre to the numbers' centre
constexpr double kLetterHeightIn = 0.1;      // interpretation line
constexpr double kLetterWidthIn = 0.06;
// With letters 0.1 in high the line fills 0.05 to 0.15 in from the top edge, so it ends just above
// the field lines, which start at 0.16 in.
constexpr double kInterpretationIn = 0.1;  // its centre from the top edge (row 12 starts at 0.1875)
constexpr double kFieldLineWidthIn = 0.008;
constexpr double kFieldLineTopIn = 0.16;
constexpr double kFieldLineBottomIn = 3.2;
// Field lines after these card columns (between two columns).
constexpr int kFieldEnds[] = {5, 6, 10, 20, 30, 40, 50, 60, 72};
// A dot of the form's digits and numbers inks this fraction of its pitch
// across, so that their strokes are about 0.01 in wide, as printed forms'.
constexpr double kFormDotWeight = 0.8;
// A bold stamp's stroke, 0.025 in: 4 pixels at 150 dpi, nearly half a hole's
// width and 2.5 times the form's strokes.
constexpr double kStampDotIn = 0.025;
constexpr double kStampGapDots = 1.0;  // between letters

// Columns count from 1, so column 1 lies at kColumn1In itself.
double ColumnX(int column) { return kColumn1In + (column - 1) * kColumnPitchIn; }
// Card row 12, 11, 0, 1, ..., 9 as index 0..11.
double RowY(int index) { return kRow12In + index * kRowPitchIn; }
// Rows 12 and 11 come first, so digit 0 is index 2 and digit 9 is index 11.
double DigitRowY(int digit) { return RowY(digit + 2); }

// The glyph's inked dots as marks; (x, y) is the glyph's centre, (w, h) its
// size; turned by (c, s) about (x, y).
void AddGlyph(const Glyph& g, double x, double y, double w, double h, double c, double s,
              std::vector<InkMark>& marks, double weight = 1.0) {
  const double dw = w / 5, dh = h / 7;
  for (int r = 0; r < 7; ++r) {
    for (int k = 0; k < 5; ++k) {
      if (g.rows[r][k] != '#') continue;
      const double u = (k - 2) * dw, v = (r - 3) * dh;
      // The weight narrows a dot across but not down. A form digit's dots are 0.8 * 0.011 = 0.0088
      // in wide and the full 0.012 in high, so upright strokes stay unbroken. With weight 1
      // neighbouring dots touch on all sides.
      marks.push_back({x + c * u - s * v, y + s * u + c * v, weight * dw / 2, dh / 2, c, s});
    }
  }
}

// x is the centre of the first character, not the left end of the text; the letters stand upright
// and have the form's lighter dots.
void AddText(const std::string& text, double x, double y, double w, double h, double pitch,
             std::vector<InkMark>& marks) {
  for (size_t i = 0; i < text.size(); ++i)
    if (const Glyph* g = FindGlyph(text[i]))
      AddGlyph(*g, x + i * pitch, y, w, h, 1, 0, marks, kFormDotWeight);
}

}  // namespace

// Turns the point back by the mark's angle into the mark's own axes, where the test is a plain
// comparison with the half sizes. The edges count as covered.
bool InkMark::Covers(double px, double py) const {
  const double dx = px - x, dy = py - y;
  return std::abs(cosA * dx + sinA * dy) <= halfW && std::abs(-sinA * dx + cosA * dy) <= halfH;
}

// The order of the marks carries no meaning, since PrintFronts sums their ink.
std::vector<InkMark> FrontPrintMarks(const CardSpec& card) {
  const PrintSpec& print = card.print;
  std::vector<InkMark> marks;
  if (print.form) {
    for (int column = 1; column <= kColumns; ++column) {
      for (int digit = 0; digit <= 9; ++digit) {
        // The result of FindGlyph is used without a null test because the table holds all ten
        // digits.
        AddGlyph(*FindGlyph(static_cast<char>('0' + digit)), ColumnX(column), DigitRowY(digit),
                 kDigitWidthIn, kDigitHeightIn, 1, 0, marks, kFormDotWeight);
      }
      const std::string number = std::to_string(column);
      // Half of the 1.2-width pitch goes to the left for each further digit, which centres the
      // number on its column. For column 80 the digits lie 0.015 in to either side of the column's
      // centre; for column 8 the one digit lies on it.
      const double start = ColumnX(column) - (number.size() - 1) * kNumberWidthIn * 0.6;
      for (int digit : {0, 9})
        AddText(number, start, DigitRowY(digit) + kNumberBelowRowIn, kNumberWidthIn,
                kNumberHeightIn, kNumberWidthIn * 1.2, marks);
    }
    for (int end : kFieldEnds) {
      // Half a pitch past the column's centre is midway to the next column. The mark is centred at
      // 1.68 in with a half height of 1.52 in, which gives the span 0.16 to 3.2 in.
      const double x = ColumnX(end) + kColumnPitchIn / 2;
      marks.push_back({x, (kFieldLineTopIn + kFieldLineBottomIn) / 2, kFieldLineWidthIn / 2,
                       (kFieldLineBottomIn - kFieldLineTopIn) / 2, 1, 0});
    }
  }
  if (print.interpretation) {
    // Character k stands over card column k + 1; text beyond the last column is not printed.
    for (size_t k = 0; k < card.text.size() && k < static_cast<size_t>(kColumns); ++k)
      if (const Glyph* g = FindGlyph(card.text[k]))
        AddGlyph(*g, ColumnX(static_cast<int>(k) + 1), kInterpretationIn, kLetterWidthIn,
                 kLetterHeightIn, 1, 0, marks);
  }
  if (!print.stamp.empty()) {
    const double a = print.stampTurnDeg * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Five dots of letter and one of gap: 6 * 0.025 = 0.15 in from letter to letter.
    const double pitch = (5 + kStampGapDots) * kStampDotIn;
    // A glyph's centre is its third dot column, so two dots to the right puts the first letter's
    // leftmost dots, when unturned, on the centre of stampColumn.
    const double x0 = ColumnX(print.stampColumn) + 2 * kStampDotIn;
    const double y0 = DigitRowY(print.stampRow);
    for (size_t i = 0; i < print.stamp.size(); ++i) {
      if (const Glyph* g = FindGlyph(print.stamp[i])) {
        // The letters advance along the turned baseline and each is turned by the same angle, so
        // the stamp turns as a whole about its first letter's centre. As y points down, a positive
        // angle turns it clockwise.
        const double u = i * pitch;
        AddGlyph(*g, x0 + c * u, y0 + s * u, 5 * kStampDotIn, 7 * kStampDotIn, c, s, marks);
      }
    }
  }
  return marks;
}

void PrintFronts(const PageSpec& page, const std::vector<PlacedCard>& placed,
                 CoverageImage& image) {
  constexpr int kInkSamples = 4;  // per pixel side
  std::vector<float> ink;
  for (size_t k = 0; k < page.cards.size() && k < placed.size(); ++k) {
    const CardSpec& card = page.cards[k];
    if (!card.front) continue;  // the print is on the front only
    const std::vector<InkMark> marks = FrontPrintMarks(card);
    if (marks.empty()) continue;
    // The buffer is made only when the first mark turns up. On a page without print it stays empty
    // and the last loop leaves the coverage alone.
    if (ink.empty()) ink.assign(image.coverage.size(), 0.0f);
    const PlacedCard& pc = placed[k];
    const float strength = static_cast<float>(std::clamp(card.print.ink, 0.0, 1.0));
    for (const InkMark& m : marks) {
      // The mark's corners on the page give the pixels it may touch.
      double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
      // Bit 0 of the corner number picks left or right, bit 1 top or bottom. Four corners bound
      // the whole mark only while FromFront maps straight lines to straight lines.
      for (int corner = 0; corner < 4; ++corner) {
        const double u = (corner & 1 ? 1 : -1) * m.halfW, v = (corner & 2 ? 1 : -1) * m.halfH;
        double px, py;
        pc.FromFront(m.x + m.cosA * u - m.sinA * v, m.y + m.sinA * u + m.cosA * v, px, py);
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
      }
      // Clipping to the image keeps the ink index in range. A mark wholly outside gives an empty
      // range: on an image 100 wide, minX = 120 gives x0 = 120 and x1 = 99.
      const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
      const int x1 = std::min(image.width - 1, static_cast<int>(std::floor(maxX)));
      const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
      const int y1 = std::min(image.height - 1, static_cast<int>(std::floor(maxY)));
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          int covered = 0;
          for (int j = 0; j < kInkSamples; ++j) {
            for (int i = 0; i < kInkSamples; ++i) {
              double fx, fy;
              // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel and are taken back to
              // the card, where the mark's shape is known.
              pc.ToFront(x + (i + 0.5) / kInkSamples, y + (j + 0.5) / kInkSamples, fx, fy);
              covered += m.Covers(fx, fy);
            }
          }
          // The float strength comes first, so this is no integer division. With strength 0.5 and
          // 8 of 16 samples covered the mark adds 0.25, and the pixel keeps three quarters of its
          // coverage.
          ink[static_cast<size_t>(y) * image.width + x] +=
              strength * covered / (kInkSamples * kInkSamples);
        }
      }
    }
  }
  // Ink is capped here, after all marks are summed, so overlaps cannot make coverage negative.
  // Multiplying leaves holes and ground at 0.
  for (size_t p = 0; p < ink.size(); ++p) image.coverage[p] *= 1.0f - std::min(1.0f, ink[p]);
}

}  // namespace tessaro::punch
