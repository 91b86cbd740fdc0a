// A code table with one character's marks replaced by twelve punches (a
// pattern no card has): a card holding that character reads "?" there, an
// unknown column, through an otherwise real table.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro::testing {

inline std::string TableWithout(const std::string& table, char missing) {
  std::vector<std::string> lines;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const size_t at = lines.at(11).find(missing, 4);  // line 12: the characters
  for (size_t row = 13; row < 25; ++row) {          // lines 14-25: their marks
    lines.at(row).resize(std::max(lines[row].size(), at + 1), ' ');
    lines[row][at] = 'O';
  }
  std::string out;
  for (const std::string& line : lines) out += line + '\n';
  return out;
}

}  // namespace tessaro::testing
