// The one way a picture file is read, for every front (tessaro-read,
// tessaro-import, the window): ReadScan opens the file through the scan
// source (scan_source.h: a proper two-colour scan as it is, any other
// picture through the import), traces and identifies its cards and reads
// them, and returns what came of it as plain values (ScanResult). Nothing is
// shown or printed on the way: what happens goes as trace events
// (base/trace.h) to the sink the caller hands in, if any, and the fronts
// word the events (words/trace_words.h) and the outcomes (reading/messages.h).
//
// The side: back reads the picture as it is, front its mirror image; auto
// reads an imported picture as it is and, when every card found is refused
// by the fit gate or side check, its mirror image, whose result is taken
// when a card passes there. A proper scan is never mirrored in auto. Only
// the reading that was taken is in the result.
//
// Coordinates: a card's centroid is in the file's own pixels, also when the
// mirror image was read; everything to be drawn (outline, grid, the drawn
// page) is in the pixels of the picture read (the mirror image when mirrored).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/trace.h"
#include "base/types.h"
#include "image/scan.h"
#include "reading/card_marks.h"
#include "reading/drawn_page.h"
#include "reading/import/import.h"
#include "reading/messages.h"
#include "reading/pipeline.h"
#include "reading/scan_source.h"

namespace tessaro {

// Why a scan ended without (more) cards read.
enum class ScanFailure {
  BadScan,    // missing, unreadable, undecodable, not proper; or an error while reading it
  NoCard,     // no card found, or none at the point asked for
  CodeTable,  // the code table missing or damaged
};

struct ScanReadOptions {
  std::optional<RealPoint> at;  // only the card under this point (file pixels)
  import::ImportOptions import;
  PictureLimits limits;  // checked from every picture's header
  ReadSide side = ReadSide::Auto;
  std::string codeTable;       // file name
  int columns = kTextColumns;  // card columns decoded from column 1 (72 or 80)
  // The table read once for the run; when empty, every card reads codeTable.
  std::shared_ptr<const CodeTableFile> table;
  // Keep what the raster result drawing shows (ScanPage::drawn: the pieces
  // and every card's marks), for a front to draw (drawing/): only when it is
  // to be saved, as copying the cards' cells costs a little.
  bool draw = false;
  // Keep the pieces of the identification alone (ScanPage::drawn.pieces),
  // for a front to draw the outlines.
  bool outlines = false;
  // False: a BMP of one bit per pixel that is not a proper scan is refused
  // as not proper instead of imported.
  bool importTwoColourBmp = true;
  // Keep the two-colour scan that was read (ScanPage::scan).
  bool keepScan = false;
  // Stop once the file is opened (decoded, imported, mirrored): no trace;
  // only the page import.page.
  bool openOnly = false;
  // When not empty: the two-colour scan that was opened is written to this
  // file (whole or not at all): a proper scan stored bottom-up and read as it
  // is byte for byte, any other as a bottom-up scan with its resolution.
  std::string writeScan;
};

// Called at every step of a long read (the trace's rows and segments, the
// identification's candidates); it may end the read by throwing.
using ReadStep = std::function<void()>;

// One card read.
struct ScanCard {
  CardReading reading;
  // A grid was fitted (Decoded, CodeTableFailed): grid and doubtMarks hold.
  bool gridFitted = false;
  CardGrid grid;
  std::vector<int32_t> doubtMarks;  // grid columns (1..80) framed as doubtful
  Jordan outline;                   // the card's traced outline
};

// Why a page ended where it did.
struct PageFailure {
  std::string message;  // the words the fronts show
  ScanFailure kind = ScanFailure::BadScan;
  std::optional<ReadError::Kind> readError;  // when the file could not be opened
  std::optional<ScanImport> import;          // what was done before it failed
};

// One page of the file (a multi-page TIFF has several), read as a scan of
// its own.
struct ScanPage {
  // What was done to the file: nullopt for a proper scan read as it is.
  std::optional<ScanImport> import;
  std::vector<ScanCard> cards;  // in reading order (ascending piece number)
  std::optional<PageFailure> failure;  // the page ended here, after its cards
  // The identification's outcome; opened: the file was opened (the picture
  // fields hold); cardsRead: it got as far as reading cards.
  Identification identification;
  bool opened = false;
  bool cardsRead = false;
  // The picture read: its size in pixels and resolution (pixels per mm).
  int32_t width = 0, height = 0;
  double resolution = 0.0;
  // With options.draw or options.outlines, once cards were found: what the
  // result drawing shows (the cards' marks with options.draw only).
  DrawnPage drawn;
  std::shared_ptr<const Scan> scan;  // with options.keepScan, once opened

  // The card whose outline holds the point (pixels of the picture read;
  // the highest piece number wins), or nullptr.
  const ScanCard* CardAt(RealPoint point) const;
};

struct ScanResult {
  std::vector<ScanPage> pages;
  // Any page got as far as reading cards.
  bool AnyRead() const;
};

// Reads the file. A picture over options.limits is refused from its header
// (BadScan), one over the trace budget with kTooManyPiecesMessage (NoCard),
// and running out of memory is a failure of that page (BadScan,
// kOutOfMemoryMessage), not of the process. An exception thrown by step
// (a ReadError of kind Cancelled) ends the read and leaves ReadScan.
ScanResult ReadScan(const std::string& file, const ScanReadOptions& options, Trace trace,
                    const ReadStep& step = {});

// The same, page by page: take is called with each page as soon as it is
// read (a multi-page TIFF is opened and read once, its directory chain
// walked once; see ScanSource::OpenPage), and the page is not held after.
// A chain cut short or longer than import::kMaxPages ends with a failure
// that says so (BadScan).
void ReadScanPages(const std::string& file, const ScanReadOptions& options, Trace trace,
                   const std::function<void(ScanPage&&)>& take, const ReadStep& step = {});

// A visitor of a result in reading order: each page's cards, then its
// failure.
class ScanReport {
 public:
  virtual ~ScanReport() = default;
  // A card read (Decoded or Rejected). import: nullptr for a proper scan
  // read as it is.
  virtual void Card(const CardReading& reading, const ScanImport* import) = 0;
  // The page ends here (no card, code table failure, input error, ...).
  virtual void Failure(const std::string& message, ScanFailure kind, const ScanImport* import) = 0;
};

void ReportResult(const ScanResult& result, ScanReport& report);
void ReportPage(const ScanPage& page, ScanReport& report);

}  // namespace tessaro
