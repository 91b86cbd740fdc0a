// The command-line reader's work, apart from argument parsing: reads every
// scan with the same pipeline as the window (pictures that are not proper
// scans through the import first, see read_scan.h) and writes one line per
// card read to `out` (the decoded characters of columns 1-72, or 1-80, or a
// JSON object, or a card picture), and a line per failure to `err`. Returns
// the exit status.
//
// Files and folders (see reading/scan_list.h) are read on `jobs` threads, each scan
// with its own reading chain; everything a scan gives is written in the
// order of the input, whatever order the threads finish in, as soon as its
// turn comes. `out` and `err` are written by the calling thread only.
//
// JSON: every card object, and the error object of a scan, carries an
// "import" object when the file was not read as it is (converted by the
// import, or mirrored); a proper scan read as it is gives exactly the objects
// it always gave. Its members: "converted", "format", "mirrored", and when
// converted also "bits_per_pixel", "width", "height", "threshold",
// "threshold_source" ("otsu" or "--threshold"), "inverted", "resolution"
// (pixels per mm), "dpi", "resolution_source" ("file", "estimated", "--dpi"
// or "none"), "file_dpi" (null when the file states none). Centroids are in
// the file's own pixels, also when the mirror image was read. A card object
// also carries "doubtful_columns" (card columns whose reading is not sure,
// unknown ones included), "orientation" ("as-is", "half-turn", "mirrored",
// "mirrored-half-turn": how the card was read) and "orientation_sure"; a card
// in doubt gets a line on err naming the columns or the reason, and status 1.
//
// Corrections saved beside a picture are applied unless options.corrections
// is off: a corrected card's "text" is the corrected text, "read_text" what
// was read, "corrections" a list of {column, read, corrected}; its corrected
// columns are no longer unknown or doubtful; a line on err names them. A
// corrections file that cannot be read, or whose cards match no card read,
// is reported on err with status 1 (the reading then stands uncorrected).
// Every JSON object also names the program, the code table (name, SHA-256)
// and the picture's SHA-256 ("picture_sha256", see ReadOptions::resume); a card object its kind ("text" or "binary",
// reading/card_kind.h). A deck format writes each card's punches instead of
// text (cli/deck_output.h).
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/types.h"
#include "cli/shard_select.h"
#include "reading/deck_formats.h"
#include "reading/import/import.h"
#include "reading/read_scan.h"

namespace tessaro {

// Exit statuses; when several apply, the highest wins.
enum ReadStatus : int {
  kReadOk = 0,          // every card read with every column known
  kReadIncomplete = 1,  // a card refused by the fit gate, a column unknown or a card in doubt
  kReadBadScan = 2,     // a scan missing, unreadable or not a proper bitmap
  kReadNoCard = 3,      // a scan with no card, or no card at --at
  kReadCodeTable = 4,   // the code table missing or damaged
};

inline constexpr const char* kAutoCode = "auto";

struct ReadOptions {
  std::vector<std::string> scans;
  std::optional<RealPoint> at;  // read only the card under this point
  bool verbose = false;         // console diagnostics to err
  bool json = false;
  std::string drawing;           // PNG of the result drawing with grid dots
  std::string codeTable;         // empty: ibmkaart.tex here, else the shipped one
  // A shipped code by name (reading/shipped_codes.h), or "auto": the deck
  // read under each, the one with the fewest unknown columns taken (see
  // reading/code_choice.h; an unsettled tie gives status 1). Empty: codeTable.
  std::string code;
  std::string summary;           // a JSON object for the whole run to this file; empty: none
  std::string log;               // run log file; empty: none
  import::ImportOptions import;  // --threshold, --dpi for pictures that are not proper scans
  PictureLimits limits;          // --max-pixels
  ReadSide side = ReadSide::Auto;

  bool recursive = false;      // folders: their sub-folders too
  int jobs = 0;                // threads; 0: one per core
  bool progress = false;       // progress line on err (for a terminal) while a batch runs
  int columns = kTextColumns;  // decoded columns printed: 72 or 80
  bool ascii = false;          // a 12 x 80 card picture under each decoded line
  // A deck file on out instead of text (reading/deck_formats.h): every card's
  // 80 columns as punched; unknown columns are no failure there.
  std::optional<DeckFormat> deckFormat;
  // Deck order from the sequence field (columns sequenceFirst-sequenceLast):
  // out-of-order, duplicated and missing cards on err, "sequence" in JSON;
  // with sort the cards are printed in sequence order (after the whole batch).
  bool deck = false;
  int sequenceFirst = 73, sequenceLast = kCardColumns;
  bool sort = false;
  // Lay the corrections saved beside a picture ("<picture>.tessaro.json",
  // reading/corrections.h) over its cards.
  bool corrections = true;

  // Cluster engines: every task is given the same list and reads its part
  // (cli/shard_select.h); --resume FILE (JSON only, not with sort) skips the
  // pictures FILE already holds and appends the others' lines to FILE
  // instead of `out` (cli/resume.h). JSON records carry "picture_sha256",
  // the SHA-256 of the picture file (null when it is no regular file or
  // cannot be read).
  std::optional<ShardSpec> shard;
  std::string resume;
};

// Any exception while one scan is read (not only a ReadError: memory
// exhausted, a broken invariant) is reported as that scan's failure, exit
// status 2, and the next scan is read. beforeScan, when given, is called with
// each file before it is read (tests make one scan fail with it).
int ReadScans(const ReadOptions& options, std::ostream& out, std::ostream& err,
              const std::function<void(const std::string&)>& beforeScan = {});

// The code table the reader uses when none is named.
std::string DefaultCodeTable();

// The drawing file for scan number index (0-based) of count scans.
std::string DrawingFileFor(const std::string& drawing, size_t index, size_t count);

// The drawing of page `page` (from 1) of a multi-page picture whose drawing
// would be `drawing`: "<stem>-page<page><ext>" beside it.
std::string PageDrawingFile(const std::string& drawing, int32_t page);

}  // namespace tessaro
