/*
 * Builds the picture row by row across the card, from patterns stored the other way round: one
 * string per column, indexed by row.
 */
#include "cli/card_picture.h"

#include <array>

#include "shape/grid.h"

namespace tessaro {

namespace {
constexpr std::array<const char*, kGridRows> kRowNames = {"12", "11", "0", "1", "2", "3",
                                                          "4",  "5",  "6", "7", "8", "9"};
constexpr char kPunchedMark = 'O';
constexpr char kUnpunchedMark = '.';
}  // namespace

std::string CardPicture(const std::string& text, const std::vector<std::string>& punched) {
  std::string picture = text + '\n';
  for (size_t row = 0; row < kRowNames.size(); ++row) {
    for (size_t column = 0; column < static_cast<size_t>(kCardColumns); ++column) {
      // A column missing from punched, or a pattern shorter than 12 rows, draws as unpunched
      // rather than being read past its end.
      const bool hole =
          column < punched.size() && row < punched[column].size() && punched[column][row] != ' ';
      picture += hole ? kPunchedMark : kUnpunchedMark;
    }
    picture += ' ';
    picture += kRowNames[row];
    picture += '\n';
  }
  picture += '\n';
  return picture;
}

}  // namespace tessaro
