#include "reading/read_scan.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/errors.h"
#include "image/scan_writer.h"
#include "reading/lattice_check.h"
#include "reading/messages.h"
#include "shape/contour.h"

namespace tessaro {

namespace {

// One reading of one picture (the file as it is, or its mirror image).
struct Attempt {
  Attempt(Trace trace, const ScanReadOptions& options, const ReadStep& step)
      : pipeline(trace) {
    pipeline.SetCodeTableName(options.codeTable);
    pipeline.SetDecodedColumns(options.columns);
    if (options.table) pipeline.UseCodeTable(options.table);
    if (step) pipeline.SetYield(step);
  }
  ReadingPipeline pipeline;
  ScanPage page;
  bool broken = false;  // an error ended the reading

  void Fail(std::string message, ScanFailure kind) {
    page.failure = PageFailure{std::move(message), kind, std::nullopt, page.import};
  }
};

bool IsCancel(const TessaroError& e) {
  const auto* read = dynamic_cast<const ReadError*>(&e);
  return read != nullptr && read->GetKind() == ReadError::Kind::Cancelled;
}

// Every card found was refused (none passed the fit gate and side check).
bool AllRefused(const std::vector<ScanCard>& cards) {
  if (cards.empty()) return false;
  for (const ScanCard& c : cards)
    if (c.reading.outcome != CardReading::Outcome::Rejected) return false;
  return true;
}

// Every card decoded shows a front's print (and one was): the picture shows
// the cards' fronts, to be read in mirror image whatever their corners.
bool AllShowPrint(const std::vector<ScanCard>& cards) {
  bool any = false;
  for (const ScanCard& c : cards) {
    if (c.reading.outcome != CardReading::Outcome::Decoded) continue;
    if (!c.reading.cells.ShowsPrint()) return false;
    any = true;
  }
  return any;
}

// Every decoded card is not sure of its side, for this reason.
void DoubtSides(std::vector<ScanCard>& cards, CardDoubt reason) {
  for (ScanCard& c : cards) {
    if (c.reading.outcome != CardReading::Outcome::Decoded) continue;
    c.reading.orientationSure = false;
    c.reading.AddDoubtReason(reason);
  }
}

// What reading the card marked, just after ReadCard.
CardMarking Marking(const ReadingPipeline& pipeline, const CardReading& reading, bool gridFitted) {
  CardMarking marking;
  marking.card = reading.card;
  marking.gridFitted = gridFitted;
  if (!gridFitted) return marking;
  marking.fittedGrid = pipeline.LastFittedGrid();
  marking.fittedCells = pipeline.LastFittedCells();
  marking.grid = pipeline.LastGrid();
  marking.cells = reading.cells;
  marking.doubtMarks = DoubtMarksOf(reading);
  return marking;
}

class Reader {
 public:
  Reader(const ScanReadOptions& options, Trace trace, const ReadStep& step)
      : options_(options), trace_(trace), step_(step) {}

  // The first page of the file (source.Open), or page `page` of the file
  // source opened (source.OpenPage).
  ScanPage ReadPage(ScanSource& source, const std::string& file, std::optional<int32_t> page);
  ScanSourceOptions SourceOptions() const;

 private:
  std::unique_ptr<Attempt> NewAttempt() const {
    return std::make_unique<Attempt>(trace_, options_, step_);
  }
  ScanPage ReadPageBody(ScanSource& source, const std::string& file, std::optional<int32_t> page);
  // Traces, identifies and reads into attempt.page; false (with the failure
  // there) when no card is there to read.
  // sideGuessed: the mirror image is read because the picture as it is had
  // no card passing the side check (not because the person said "front").
  bool ReadAttempt(Attempt& attempt, bool mirrored, bool sideGuessed = false);
  // The page of the attempt taken, with what the options ask to keep.
  ScanPage Taken(Attempt& attempt) const;
  void WriteScan(const ScanSource& source, const Scan& scan) const;

  const ScanReadOptions& options_;
  Trace trace_;
  const ReadStep& step_;
};

bool Reader::ReadAttempt(Attempt& attempt, bool mirrored, bool sideGuessed) {
  ReadingPipeline& pipeline = attempt.pipeline;
  ScanPage& page = attempt.page;
  const double width = pipeline.GetScan().ScanWidth;
  try {
    page.identification = pipeline.TraceAndIdentify();
    if (!page.identification) {
      attempt.Fail(NoCardMessage(page.identification), ScanFailure::NoCard);
      return false;
    }
    if (options_.draw || options_.outlines) page.drawn.pieces = DrawnPieces(pipeline);

    std::vector<int32_t> cards;
    if (options_.at) {
      RealPoint point = *options_.at;
      if (mirrored) point.x = width - point.x;
      const int32_t card = pipeline.CardAt(point);
      if (card == 0) {
        attempt.Fail(kClickOnCardMessage, ScanFailure::NoCard);
        return false;
      }
      cards.push_back(card);
    } else {
      for (int32_t p = 1; p <= pipeline.Pieces().PieceCount(); ++p)
        if (pipeline.IsAcceptedCard(p)) cards.push_back(p);
    }

    std::vector<int32_t> offLattice;  // cards of another lattice: refused, not read
    for (int32_t card : cards) {
      ScanCard c;
      c.reading = pipeline.ReadCard(card);
      CardReading& r = c.reading;
      const bool gridFitted = r.outcome == CardReading::Outcome::Decoded ||
                              r.outcome == CardReading::Outcome::CodeTableFailed;
      // Every card read marks the drawing, also one refused below.
      if (options_.draw) page.drawn.cards.push_back(Marking(pipeline, r, gridFitted));
      if (r.outcome == CardReading::Outcome::Decoded &&
          OffTheLattice(MeasureLattice(pipeline, card, r))) {
        offLattice.push_back(card);
        continue;
      }
      c.outline = pipeline.Pieces().PiecePolygon(card);
      c.gridFitted = gridFitted;
      if (c.gridFitted) {
        c.grid = pipeline.LastGrid();
        c.doubtMarks = DoubtMarksOf(r);
      }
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
        r.AddDoubtReason(CardDoubt::SideNotSure);
      }
      const bool tableFailed = r.outcome == CardReading::Outcome::CodeTableFailed;
      std::string tableMessage = tableFailed ? CodeTableMessage(r.codeTable) : std::string();
      page.cards.push_back(std::move(c));
      if (tableFailed) {
        attempt.Fail(std::move(tableMessage), ScanFailure::CodeTable);
        break;
      }
    }
    if (!offLattice.empty() && !page.failure) {
      std::string message = kNotEightyColumnMessage;
      if (!page.cards.empty()) {
        std::string named;
        for (int32_t card : offLattice) named += (named.empty() ? "" : ", ") + std::to_string(card);
        message = (offLattice.size() == 1 ? "card " : "cards ") + named + ": " + message;
      }
      attempt.Fail(std::move(message), ScanFailure::NoCard);
    }
    page.cardsRead = true;
    return true;
  } catch (const TessaroError& e) {
    if (IsCancel(e)) throw;
    attempt.broken = true;
    attempt.Fail(e.what(), ScanFailure::BadScan);
    return false;
  }
}

ScanPage Reader::Taken(Attempt& attempt) const {
  ScanPage page = std::move(attempt.page);
  const Scan& scan = attempt.pipeline.GetScan();
  page.opened = true;
  page.width = scan.ScanWidth;
  page.height = scan.ScanHeight;
  page.resolution = scan.ScanResolution;
  if (options_.keepScan) page.scan = std::make_shared<const Scan>(attempt.pipeline.TakeScan());
  return page;
}

void Reader::WriteScan(const ScanSource& source, const Scan& scan) const {
  const std::vector<uint8_t>& unchanged = source.UnchangedFileBytes();
  WriteBytesAtomically(options_.writeScan, !unchanged.empty()
                                               ? unchanged
                                               : EncodeScanBytes(scan.Pixels(), scan.PixelsPerMetre()));
}

ScanSourceOptions Reader::SourceOptions() const {
  ScanSourceOptions sourceOptions{options_.import, options_.side, options_.limits};
  sourceOptions.keepUnchangedBytes = !options_.writeScan.empty();
  sourceOptions.importTwoColourBmp = options_.importTwoColourBmp;
  return sourceOptions;
}

ScanPage Reader::ReadPage(ScanSource& source, const std::string& file,
                          std::optional<int32_t> page) {
  try {
    return ReadPageBody(source, file, page);
  } catch (const std::bad_alloc&) {
    // Whatever this page holds is released on the way out; the next page or
    // file starts afresh.
    ScanPage failed;
    failed.failure = PageFailure{kOutOfMemoryMessage, ScanFailure::BadScan, std::nullopt, std::nullopt};
    return failed;
  }
}

ScanPage Reader::ReadPageBody(ScanSource& source, const std::string& file,
                              std::optional<int32_t> pageNumber) {
  std::unique_ptr<Attempt> first = NewAttempt();
  try {
    first->pipeline.LoadScan([&](Scan& scan) {
      if (pageNumber) {
        source.OpenPage(*pageNumber, scan);
      } else {
        source.Open(file, scan);
      }
    });
  } catch (const ReadError& e) {
    if (IsCancel(e)) throw;
    ScanPage failed;
    std::optional<ScanImport> done;
    if (source.Done().Changed()) done = source.Done();
    failed.failure = PageFailure{e.what(), ScanFailure::BadScan, e.GetKind(), done};
    return failed;
  }
  const ScanImport& info = source.Done();
  if (info.Changed()) first->page.import = info;
  const Scan& scan = first->pipeline.GetScan();
  if (!options_.writeScan.empty()) WriteScan(source, scan);
  if (options_.openOnly) return Taken(*first);

  const bool mayMirror = options_.side == ReadSide::Auto && info.converted;
  if (!mayMirror) {
    ReadAttempt(*first, info.mirrored);
    return Taken(*first);
  }

  const bool ok = ReadAttempt(*first, false);
  const bool printed = ok && !first->broken && AllShowPrint(first->page.cards);
  if (!ok || first->broken || (!AllRefused(first->page.cards) && !printed)) return Taken(*first);

  trace_.Emit(TraceKind::MirrorRetry, {printed ? 1 : 0});
  std::unique_ptr<Attempt> second = NewAttempt();
  second->page.import = info;
  second->page.import->mirrored = true;
  bool okMirror = false;
  try {
    okMirror = second->pipeline.LoadScan([&](Scan& mirror) {
      mirror.LoadMirrorImage(scan);
      return mirror.CheckScanHeader();
    }) && ReadAttempt(*second, true, true);
  } catch (const TessaroError& e) {
    if (IsCancel(e)) throw;
    trace_.Emit(TraceKind::MirrorFailed, {}, {}, e.what());
  }
  // Cards read there, or refused there as no 80-column card (a look-alike
  // seen from its front).
  const bool readThere = !second->page.cards.empty() && !AllRefused(second->page.cards);
  const bool refusedThere = second->page.cards.empty() && second->page.failure.has_value();
  if (okMirror && !second->broken && (readThere || refusedThere)) return Taken(*second);
  trace_.Emit(TraceKind::MirrorNoCard);
  if (printed) DoubtSides(first->page.cards, CardDoubt::SideDisputed);
  return Taken(*first);
}

}  // namespace

const ScanCard* ScanPage::CardAt(RealPoint point) const {
  const ScanCard* chosen = nullptr;
  Contour work;
  for (const ScanCard& card : cards) {
    work.AssignPolygon(card.outline);
    if (work.PointInContour(point) && (chosen == nullptr || card.reading.card > chosen->reading.card))
      chosen = &card;
  }
  return chosen;
}

bool ScanResult::AnyRead() const {
  for (const ScanPage& page : pages)
    if (page.cardsRead) return true;
  return false;
}

void ReadScanPages(const std::string& file, const ScanReadOptions& options, Trace trace,
                   const std::function<void(ScanPage&&)>& take, const ReadStep& step) {
  Reader reader(options, trace, step);
  ScanSource source(trace, reader.SourceOptions());
  ScanPage first = reader.ReadPage(source, file, std::nullopt);
  if (options.openOnly) {
    take(std::move(first));
    return;
  }
  // Every page of a multi-page picture is read as a scan of its own, in
  // one pass over the bytes read once, up to the page limit; a file with
  // more pages says so, and so does a file whose page chain is cut short.
  // A page's failure names the page.
  const int32_t pages = source.Pages();
  auto named = [pages](ScanPage page, int32_t number) {
    if (pages > 1 && page.failure)
      page.failure->message = "page " + std::to_string(number + 1) + " of " +
                              std::to_string(pages) + ": " + page.failure->message;
    return page;
  };
  take(named(std::move(first), 0));
  for (int32_t page = 1; page < pages; ++page)
    take(named(reader.ReadPage(source, file, page), page));
  std::string beyond;
  if (source.MorePages())
    beyond = "more than " + std::to_string(import::kMaxPages) + " pages: the pages after page " +
             std::to_string(import::kMaxPages) + " are not read";
  if (source.PagesCut())
    beyond = "the file ends inside the directory of page " + std::to_string(pages + 1) +
             ": it is cut short, the pages from page " + std::to_string(pages + 1) +
             " on are not read";
  if (!beyond.empty()) {
    ScanPage last;
    last.failure = PageFailure{beyond, ScanFailure::BadScan, std::nullopt, std::nullopt};
    take(std::move(last));
  }
}

ScanResult ReadScan(const std::string& file, const ScanReadOptions& options, Trace trace,
                    const ReadStep& step) {
  ScanResult result;
  ReadScanPages(
      file, options, trace, [&](ScanPage&& page) { result.pages.push_back(std::move(page)); },
      step);
  return result;
}

void ReportPage(const ScanPage& page, ScanReport& report) {
  const ScanImport* import = page.import ? &*page.import : nullptr;
  for (const ScanCard& card : page.cards)
    if (card.reading.outcome != CardReading::Outcome::CodeTableFailed)
      report.Card(card.reading, import);
  if (page.failure)
    report.Failure(page.failure->message, page.failure->kind,
                   page.failure->import ? &*page.failure->import : nullptr);
}

void ReportResult(const ScanResult& result, ScanReport& report) {
  for (const ScanPage& page : result.pages) ReportPage(page, report);
}

}  // namespace tessaro
