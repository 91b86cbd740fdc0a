/*
 * Reads a picture page by page and passes its cards and failures to the caller's report. Read
 * splits the file into pages, ReadPage turns lack of memory into a failure, and ReadPageBody opens
 * the page and decides which of at most two attempts stands. Each attempt has its own pipeline, so
 * the first stays whole while the mirror image is tried. The attempt that stands moves to taken_,
 * from which Drawing is served until the next page is read.
 */
#include "reading/scan_reader.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "reading/messages.h"

namespace tessaro {

namespace {

// Results held back until it is known whether they stand.
class HeldReport final : public ScanReport {
 public:
  void Card(const CardReading& reading, const ScanImport* import) override {
    // BadScan only fills the place: Replay does not look at the kind of a card event.
    events_.push_back({true, reading, {}, ScanFailure::BadScan, Copy(import)});
  }
  void Failure(const std::string& message, ScanFailure kind, const ScanImport* import) override {
    events_.push_back({false, {}, message, kind, Copy(import)});
  }
  // The import pointers handed on point into events_, so they hold only as long as this object; a
  // report that keeps the import must copy it.
  void Replay(ScanReport& report) const {
    for (const Event& e : events_) {
      const ScanImport* import = e.import ? &*e.import : nullptr;
      if (e.isCard) {
        report.Card(e.reading, import);
      } else {
        report.Failure(e.message, e.kind, import);
      }
    }
  }

 private:
  static std::optional<ScanImport> Copy(const ScanImport* import) {
    return import ? std::optional<ScanImport>(*import) : std::nullopt;
  }
  struct Event {
    bool isCard;
    CardReading reading;
    std::string message;
    ScanFailure kind;
    std::optional<ScanImport> import;
  };
  std::vector<Event> events_;
};

// Every card found was refused (none passed the fit gate and side check).
bool AllRefused(const std::vector<CardReading>& readings) {
  // No readings is not a refusal: without this, a page with no card read would count as all
  // refused.
  if (readings.empty()) return false;
  for (const CardReading& r : readings)
    if (r.outcome != CardReading::Outcome::Rejected) return false;
  return true;
}

}  // namespace

// The picture is declared before the pipeline because the pipeline is given it when built; members
// are built in this order and destroyed in reverse.
struct ScanReader::Attempt {
  Attempt(ConsoleSink& console, RunLog& log, const ScanReadOptions& options)
      : pipeline(console, log, picture) {
    pipeline.SetCodeTableName(options.codeTable);
    pipeline.SetDecodedColumns(options.columns);
    if (options.table) pipeline.UseCodeTable(options.table);
  }
  RasterPicture picture;
  ReadingPipeline pipeline;
  std::vector<CardReading> readings;
  bool broken = false;  // an error ended the reading
};

ScanReader::ScanReader(ConsoleSink& console, RunLog& log, ScanReadOptions options)
    : console_(console), log_(log), options_(std::move(options)) {}

// Defined here, where Attempt is complete, as unique_ptr needs the full type to delete it.
ScanReader::~ScanReader() = default;

std::unique_ptr<ScanReader::Attempt> ScanReader::NewAttempt() const {
  return std::make_unique<Attempt>(console_, log_, options_);
}

// The static empty raster keeps the returned reference valid when nothing was taken, as after a
// file that could not be opened.
const Raster& ScanReader::Drawing() const {
  static const Raster kNone;
  return taken_ ? taken_->picture.Picture() : kNone;
}

// The scan must already be loaded into the attempt's pipeline. True means that card reading was
// reached, even if each card was refused or the code table failed.
bool ScanReader::ReadAttempt(Attempt& attempt, ScanReport& report, bool mirrored,
                             const ScanImport* import, bool sideGuessed) {
  ReadingPipeline& pipeline = attempt.pipeline;
  const double width = pipeline.scan.ScanWidth;
  try {
    const Identification found = pipeline.TraceAndIdentify();
    if (!found) {
      report.Failure(NoCardMessage(found), ScanFailure::NoCard, import);
      return false;
    }
    // Drawn before any card is read: DrawResult replaces the shown picture, and grid dots already
    // on it would be lost.
    if (options_.draw) pipeline.DrawResult();

    std::vector<int32_t> cards;
    if (options_.at) {
      RealPoint point = *options_.at;
      // The same formula maps both ways: at width 1000, file x 200 is 800 in the mirror image, and
      // a centroid at 800 goes back to 200 below.
      if (mirrored) point.x = width - point.x;
      const int32_t card = pipeline.CardAt(point);
      if (card == 0) {
        report.Failure(kClickOnCardMessage, ScanFailure::NoCard, import);
        return false;
      }
      cards.push_back(card);
    } else {
      for (int32_t p = 1; p <= pipeline.store.PieceCount(); ++p)
        if (pipeline.IsAcceptedCard(p)) cards.push_back(p);
    }

    for (int32_t card : cards) {
      CardReading r = pipeline.ReadCard(card);
      // Pixel x of the mirror image is pixel width - 1 - x of the file, so a
      // position u there is width - u in the file.
      if (mirrored) {
        r.centroid.x = width - r.centroid.x;
        r.orientation = Mirrored(r.orientation);
      }
      // A front and the back of a card cut on the other top corner are the
      // same shape; only the print of a front tells them apart.
      if (sideGuessed && r.outcome == CardReading::Outcome::Decoded && !r.cells.ShowsPrint()) {
        r.orientationSure = false;
        r.AddDoubtReason(kSideNotSure);
      }
      // Kept before the code table check, so that a CodeTableFailed reading stops AllRefused from
      // holding and no mirror image is tried for it.
      attempt.readings.push_back(r);
      if (r.outcome == CardReading::Outcome::CodeTableFailed) {
        report.Failure(CodeTableMessage(r.codeTable), ScanFailure::CodeTable, import);
        return true;
      }
      report.Card(r, import);
    }
    return true;
  } catch (const TessaroError& e) {
    // Cards reported before the error stay reported. A std::bad_alloc is not caught here but goes
    // on to ReadPage.
    attempt.broken = true;
    report.Failure(e.what(), ScanFailure::BadScan, import);
    return false;
  }
}

namespace {

// The failures of one page of a multi-page picture name the page.
class PageReport final : public ScanReport {
 public:
  PageReport(ScanReport& report, int32_t page, int32_t pages)
      : report_(report), page_(page), pages_(pages) {}
  void Card(const CardReading& reading, const ScanImport* import) override {
    report_.Card(reading, import);
  }
  void Failure(const std::string& message, ScanFailure kind, const ScanImport* import) override {
    // Pages are counted from 0 inside and from 1 in the message: page_ 0 of 3 reads "page 1 of 3".
    report_.Failure("page " + std::to_string(page_ + 1) + " of " + std::to_string(pages_) + ": " +
                        message,
                    kind, import);
  }

 private:
  ScanReport& report_;
  int32_t page_, pages_;
};

}  // namespace

bool ScanReader::Read(const std::string& file, ScanReport& report) {
  // Every page of a multi-page picture is read as a scan of its own, up to
  // the page limit; a file with more pages says so.
  const int32_t counted = import::PageCountOfFile(file, options_.limits, import::kMaxPages + 1);
  // A count of one or less is read as a single scan, whose failures name no page; a file that
  // cannot be opened is then reported by ReadPageBody.
  if (counted <= 1) return ReadPage(file, report);
  const int32_t pages = std::min(counted, import::kMaxPages);
  bool any = false;
  for (int32_t page = 0; page < pages; ++page) {
    // ReadPageBody learns its page only from this option, so it is put back to 0 after the loop;
    // otherwise the next single-page file would be asked for this file's last page.
    options_.import.page = page;
    PageReport pageReport(report, page, pages);
    // ReadPage stands left of the ||, so that each page is read even after one has succeeded.
    any = ReadPage(file, pageReport) || any;
  }
  options_.import.page = 0;
  if (counted > import::kMaxPages) {
    report.Failure("more than " + std::to_string(import::kMaxPages) +
                       " pages: the pages after page " + std::to_string(import::kMaxPages) +
                       " are not read",
                   ScanFailure::BadScan, nullptr);
  }
  return any;
}

bool ScanReader::ReadPage(const std::string& file, ScanReport& report) {
  try {
    return ReadPageBody(file, report);
  } catch (const std::bad_alloc&) {
    // Whatever this page holds is released on the way out; the next page or
    // file starts afresh.
    taken_.reset();
    // The scan source is already destroyed, so no import can be named. Results still in a
    // HeldReport are gone too and do not reach the report.
    report.Failure(kOutOfMemoryMessage, ScanFailure::BadScan, nullptr);
    return false;
  }
}

bool ScanReader::ReadPageBody(const std::string& file, ScanReport& report) {
  // Lets go of the previous page's attempt before the next is loaded, so that the two are not in
  // memory together.
  taken_.reset();
  std::unique_ptr<Attempt> first = NewAttempt();
  Scan& scan = first->pipeline.scan;
  ScanSource source(console_, {options_.import, options_.side, options_.limits});
  try {
    source.Open(file, scan);
  } catch (const ReadError& e) {
    // What was done before the opening failed is still passed on, or nullptr if nothing was
    // changed.
    report.Failure(e.what(), ScanFailure::BadScan,
                   source.Done().Changed() ? &source.Done() : nullptr);
    return false;
  }
  // A reference into source: import is good only until this function returns.
  const ScanImport& info = source.Done();
  const ScanImport* import = info.Changed() ? &info : nullptr;

  const bool mayMirror = options_.side == ReadSide::Auto && info.converted;
  if (!mayMirror) {
    // For the front side the source has mirrored the scan already; info.mirrored makes ReadAttempt
    // turn positions back into file pixels.
    const bool ok = ReadAttempt(*first, report, info.mirrored, import);
    taken_ = std::move(first);
    return ok;
  }

  HeldReport held;
  const bool ok = ReadAttempt(*first, held, false, import);
  // Only a complete reading with nothing but Rejected cards goes on to the mirror image. Rejected
  // and Decoded together stand as they are, and so does a page without a card.
  if (!ok || first->broken || !AllRefused(first->readings)) {
    held.Replay(report);
    taken_ = std::move(first);
    return ok;
  }

  console_.WriteLine("No card passes the side check: reading the mirror image");
  std::unique_ptr<Attempt> second = NewAttempt();
  // A copy, so that the first reading's import still says not mirrored if its results are the ones
  // replayed.
  ScanImport mirroredInfo = info;
  mirroredInfo.mirrored = true;
  HeldReport heldMirror;
  bool okMirror = false;
  try {
    second->pipeline.scan.LoadMirrorImage(scan);
    // A failed header check leaves okMirror false and falls back to the first reading; trouble
    // with the mirror image goes to the console, not to the report.
    okMirror = second->pipeline.scan.CheckScanHeader() &&
               ReadAttempt(*second, heldMirror, true, &mirroredInfo, true);
  } catch (const TessaroError& e) {
    console_.WriteLine(std::string("The mirror image could not be read: ") + e.what());
  }
  // One card that is not Rejected is enough to take the whole mirror reading, its refused cards
  // included; the first reading's results are then dropped.
  if (okMirror && !second->broken && !second->readings.empty() && !AllRefused(second->readings)) {
    heldMirror.Replay(report);
    taken_ = std::move(second);
    return true;
  }
  console_.WriteLine("No card passes in the mirror image either");
  held.Replay(report);
  taken_ = std::move(first);
  return ok;
}

}  // namespace tessaro
