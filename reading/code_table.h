// The card code table file (default ibmkaart.tex): line 12 holds the 62
// characters at positions 5..66, lines 14..25 their marks for the 12 row
// lines ("O" punched, space not). Loading it gives an outcome; what the user
// is then told is the fronts' business (reading/messages.h).
#pragma once

#include <array>
#include <string>

namespace tessaro {

inline constexpr const char* kDefaultCodeTableName = "ibmkaart.tex";

// Entry 0 is "?"; entries 1..62: the character, then its 12 row marks.
using CodeTableEntries = std::array<std::string, 63>;

struct CodeTableLoad {
  enum class Outcome {
    Loaded,
    Missing,  // no such file (the entries are left as they were)
    Damaged,  // too short, a line too long, a short character line, an empty row line
  };
  Outcome outcome = Outcome::Loaded;
  std::string file;
  explicit operator bool() const { return outcome == Outcome::Loaded; }
};

// Reads the table from the file into entries. A file that exists but cannot
// be read (a directory, say) raises IoError.
CodeTableLoad LoadCodeTableFile(const std::string& file, CodeTableEntries& entries);

}  // namespace tessaro
