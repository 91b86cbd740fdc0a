// The card code table file (default ibmkaart.tex): line 12 holds the 62
// characters at positions 5..66, one byte each, lines 14..25 their marks for
// the 12 row lines ("O" punched, space not). Loading it gives an outcome; what the user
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
    // too short, a line too long, a short character line, a multi-byte UTF-8
    // character or a control character (NUL, ESC, ...) in the character
    // line, an empty row line, a row mark other
    // than "O" and blank
    Damaged,
  };
  Outcome outcome = Outcome::Loaded;
  std::string file;
  explicit operator bool() const { return outcome == Outcome::Loaded; }
};

// A table as read from its file, for reading it once for a whole run.
struct CodeTableFile {
  CodeTableLoad load;
  CodeTableEntries entries;  // meaningful when loaded
};

// Reads and checks the table. IoError when the name exists but is a
// directory, not a regular file (a pipe or device is never opened: opening a
// FIFO waits for a writer) or cannot be read.
CodeTableFile ReadCodeTableFile(const std::string& file);

// Reads the table from the file into entries (left as they were unless it
// loaded). IoError as ReadCodeTableFile.
CodeTableLoad LoadCodeTableFile(const std::string& file, CodeTableEntries& entries);

}  // namespace tessaro
