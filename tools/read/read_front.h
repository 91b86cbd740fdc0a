// The command-line reader's work, apart from argument parsing: reads every
// scan with the same pipeline as the window and writes one line per card
// read to `out` (the 72 decoded characters, or a JSON object), and a line per
// failure to `err`. Returns the exit status.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "numerics/types.h"

namespace tessaro {

// Exit statuses; when several apply, the highest wins.
enum ReadStatus : int {
  kReadOk = 0,            // every card read with every column known
  kReadIncomplete = 1,    // a card refused by the fit gate, or a column unknown
  kReadBadScan = 2,       // a scan missing, unreadable or not a proper bitmap
  kReadNoCard = 3,        // a scan with no card, or no card at --at
  kReadCodeTable = 4,     // the code table missing or damaged
};

struct ReadOptions {
  std::vector<std::string> scans;
  std::optional<RealPoint> at;     // read only the card under this point
  bool verbose = false;            // console diagnostics to err
  bool json = false;
  std::string drawing;             // PNG of the result drawing with grid dots
  std::string codeTable;           // empty: ibmkaart.tex here, else the shipped one
  std::string log;                 // run log file; empty: none
};

int ReadScans(const ReadOptions& options, std::ostream& out, std::ostream& err);

// The code table the reader uses when none is named.
std::string DefaultCodeTable();

// The drawing file for scan number index (0-based) of count scans.
std::string DrawingFileFor(const std::string& drawing, size_t index, size_t count);

}  // namespace tessaro
