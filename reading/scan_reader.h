// Reading one scan file as the command-line reader does: the scan source
// (scan_source.h) loads it, a proper two-colour scan as it is, any other
// picture through the import. The side: back reads the picture as it is,
// front its mirror image; auto reads an imported picture as it is and, when
// every card found is refused by the fit gate or side check, its mirror
// image, whose result is taken when a card passes there. A proper scan is
// never mirrored in auto.
//
// Results are handed to a ScanReport in reading order. When the mirror image
// may still be needed, the first reading's results are held back until that
// is settled, so a report never sees a result that is then taken back.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/console.h"
#include "base/runlog.h"
#include "base/types.h"
#include "image/raster.h"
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

class ScanReport {
 public:
  virtual ~ScanReport() = default;
  // A card read (Decoded or Rejected). Its centroid is in the file's own
  // pixels, also when the mirror image was read. import: nullptr for a proper
  // scan read as it is.
  virtual void Card(const CardReading& reading, const ScanImport* import) = 0;
  // The scan ends here (no card, code table failure, input error, ...).
  virtual void Failure(const std::string& message, ScanFailure kind, const ScanImport* import) = 0;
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
  // Make the result drawing (only when it is to be saved: clearing and
  // copying a page-sized colour raster costs more than the whole reading).
  bool draw = false;
};

class ScanReader {
 public:
  ScanReader(ConsoleSink& console, RunLog& log, ScanReadOptions options);
  ~ScanReader();

  // Reads the file and reports; true when it got as far as reading cards
  // (the result drawing is then there). Every page of a multi-page picture
  // is read in turn as its own scan (the drawing is then the last page's).
  // A picture over options.limits is refused from its header (BadScan), one
  // over the trace budget with kTooManyPiecesMessage (NoCard), and running
  // out of memory is a failure of this file (BadScan, kOutOfMemoryMessage),
  // not of the process.
  bool Read(const std::string& file, ScanReport& report);

  // The result drawing with the grid dots of the reading that was taken
  // (the mirror image's when mirrored); valid after Read returned true.
  const Raster& Drawing() const;

 private:
  struct Attempt;
  // One page (options_.import.page) of the file; running out of memory is
  // that page's failure.
  bool ReadPage(const std::string& file, ScanReport& report);
  bool ReadPageBody(const std::string& file, ScanReport& report);
  std::unique_ptr<Attempt> NewAttempt() const;
  // Traces, identifies and reads; false (with the failure reported) when no
  // card is there to read. Readings are collected in the attempt.
  // sideGuessed: the mirror image is read because the picture as it is had
  // no card passing the side check (not because the person said "front").
  bool ReadAttempt(Attempt& attempt, ScanReport& report, bool mirrored, const ScanImport* import,
                   bool sideGuessed = false);

  ConsoleSink& console_;
  RunLog& log_;
  ScanReadOptions options_;
  std::unique_ptr<Attempt> taken_;
};

}  // namespace tessaro
