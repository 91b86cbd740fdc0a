#include "cli/read_front.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "base/atomic_file.h"
#include "base/console.h"
#include "base/errors.h"
#include "base/runlog.h"
#include "base/sha256.h"
#include "cli/card_picture.h"
#include "cli/deck_check.h"
#include "cli/deck_output.h"
#include "cli/ordered_batch.h"
#include "cli/output_guard.h"
#include "cli/png_writer.h"
#include "cli/progress.h"
#include "cli/resume.h"
#include "reading/scan_list.h"
#include "cli/scan_record.h"
#include "drawing/page_drawing.h"
#include "reading/apply_corrections.h"
#include "reading/card_json.h"
#include "reading/card_kind.h"
#include "reading/code_choice.h"
#include "reading/data_files.h"
#include "reading/json_text.h"
#include "reading/messages.h"
#include "reading/pipeline.h"
#include "reading/shipped_codes.h"
#include "words/trace_words.h"

namespace tessaro {

namespace {

void Raise(int& status, int value) {
  if (value > status) status = value;
}

int StatusOf(ScanFailure kind) {
  switch (kind) {
    case ScanFailure::NoCard:
      return kReadNoCard;
    case ScanFailure::CodeTable:
      return kReadCodeTable;
    case ScanFailure::BadScan:
      break;
  }
  return kReadBadScan;
}

}  // namespace

std::string DefaultCodeTable() { return FindDataFile(kDefaultCodeTableName); }

std::string PageDrawingFile(const std::string& drawing, int32_t page) {
  std::filesystem::path p(drawing);
  std::filesystem::path name = p.stem();
  name += "-page" + std::to_string(page);
  name += p.extension();
  return (p.parent_path() / name).string();
}

std::string DrawingFileFor(const std::string& drawing, size_t index, size_t count) {
  if (count <= 1) return drawing;
  std::filesystem::path p(drawing);
  std::filesystem::path name = p.stem();
  name += "-" + std::to_string(index + 1);
  name += p.extension();
  return (p.parent_path() / name).string();
}

namespace {

// What the run gave, for --summary.
struct RunCounts {
  int64_t cards = 0, exact = 0, doubtful = 0, binary = 0, refused = 0, failures = 0;
  int64_t outOfOrder = 0, duplicates = 0;
};

// The code tables of a run: the one the cards are read in, and the shipped
// text codes a binary card's columns are told from.
struct CardCodes {
  std::vector<CodeCandidate> shipped;  // those that loaded
  std::vector<const CodeTableEntries*> text;
  const CodeTableEntries* recode = nullptr;  // --code auto: the chosen table
  std::string name;                          // shipped name, or the file named
  std::string sha256;                        // of the table file
  nlohmann::json Provenance() const { return {{"name", name}, {"sha256", sha256}}; }
};

nlohmann::json SequenceJson(const SequencePlace& place) {
  nlohmann::json number;
  if (place.key && place.key->number) number = *place.key->number;
  return {{"field", place.field},
          {"number", number},
          {"out_of_order", place.outOfOrder},
          {"duplicate", place.duplicate}};
}

// Standard output of a batch: written at once, or, when sorting a deck, held
// until the end and written in sequence order (cards without a sequence
// number, and failures, after the others in input order).
class CardOutput {
 public:
  CardOutput(std::ostream& out, bool sort) : out_(out), sort_(sort) {}
  void Write(const std::string& text, const std::optional<SequenceKey>& key = std::nullopt) {
    if (sort_) {
      held_.push_back({key, held_.size(), text});
    } else {
      out_ << text;
    }
  }
  void Finish() {
    std::stable_sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) {
      if (a.key.has_value() != b.key.has_value()) return a.key.has_value();
      return a.key && *a.key < *b.key;
    });
    for (const Held& h : held_) out_ << h.text;
    held_.clear();
  }

 private:
  struct Held {
    std::optional<SequenceKey> key;
    size_t order;
    std::string text;
  };
  std::ostream& out_;
  bool sort_;
  std::vector<Held> held_;
};

// Writes what one scan gave: text lines, card pictures or JSON objects to
// out, failures to err.
class FrontReport final : public ScanReport, public CorrectionReport {
 public:
  FrontReport(const ReadOptions& options, const std::string& file, CardOutput& out,
              std::ostream& err, int& status, DeckCheck* deck, const CardCodes& codes,
              const std::string& pictureSha256, RunCounts& counts)
      : options_(options),
        file_(file),
        shown_(ShownName(file)),
        out_(out),
        err_(err),
        status_(status),
        deck_(deck),
        codes_(codes),
        pictureSha256_(pictureSha256),
        counts_(counts) {}

  void Corrected(const CorrectedCard& corrected) override { corrected_ = corrected; }
  void Note(const std::string& line, bool problem) override {
    err_ << line << '\n';
    if (problem) Raise(status_, kReadIncomplete);
  }

  void Card(const CardReading& read, const ScanImport* import) override {
    const std::optional<CorrectedCard> corrected = std::move(corrected_);
    corrected_.reset();
    if (read.outcome == CardReading::Outcome::Rejected) {
      if (options_.json) out_.Write(DumpJson(WithProvenance(CardJson(file_, read, import))) + '\n');
      err_ << shown_ << ": card " << read.card << ": " << kRescanMessage << '\n';
      Raise(status_, kReadIncomplete);
      ++counts_.refused;
      return;
    }
    CardReading r = read;
    if (codes_.recode) Recode(r, *codes_.recode);
    const CardKind kind = ClassifyCard(r.punched, codes_.text);
    // A binary card's columns mean no characters: only its holes can be in doubt.
    if (kind == CardKind::Binary) KeepHoleDoubtOnly(r);
    // The pipeline may have decoded more columns than are printed (for the
    // sequence field); only the printed ones count.
    const std::string text = r.text.substr(0, static_cast<size_t>(options_.columns));
    std::vector<int32_t> unknownColumns;
    if (kind == CardKind::Text)
      for (int32_t column : r.unknownColumns)
        if (column <= options_.columns) unknownColumns.push_back(column);
    std::optional<SequencePlace> place;
    if (deck_) place = deck_->Add(r.text, shown_ + ": card " + std::to_string(r.card), err_);
    const std::optional<SequenceKey> key = place ? place->key : std::nullopt;
    if (options_.deckFormat) {
      const DeckRecord record = DeckRecordOf(*options_.deckFormat, r);
      if (!record.refusal.empty()) {
        err_ << shown_ << ": card " << r.card << ": " << record.refusal << '\n';
        Raise(status_, kReadIncomplete);
      } else {
        out_.Write(record.bytes, key);
      }
      // The record holds the punches: a column no character has is no failure.
      unknownColumns.clear();
      KeepHoleDoubtOnly(r);
    } else if (options_.json) {
      nlohmann::json j = WithProvenance(CardJson(file_, r, import, options_.columns));
      j["kind"] = CardKindName(kind);
      if (place) j["sequence"] = SequenceJson(*place);
      if (corrected) AddCorrectionsJson(j, *corrected, options_.columns);
      out_.Write(DumpJson(j) + '\n', key);
    } else if (options_.ascii || kind == CardKind::Binary) {
      out_.Write(CardPicture(text, r.punched), key);
    } else {
      out_.Write(text + '\n', key);
    }
    ++counts_.cards;
    if (kind == CardKind::Binary) ++counts_.binary;
    if (place && place->outOfOrder) ++counts_.outOfOrder;
    if (place && place->duplicate) ++counts_.duplicates;
    bool exact = true;
    if (!unknownColumns.empty()) {
      err_ << shown_ << ": card " << r.card << ": " << unknownColumns.size()
           << " column(s) unknown\n";
      Raise(status_, kReadIncomplete);
      exact = false;
    }
    // Doubt beyond the unknown columns of a text card (reported above as such).
    const std::vector<int32_t> none;
    const std::vector<int32_t>& told =
        kind == CardKind::Text && !options_.deckFormat ? r.unknownColumns : none;
    if (!r.doubtReasons.empty() ||
        std::any_of(r.doubtfulColumns.begin(), r.doubtfulColumns.end(), [&](int32_t k) {
          return std::find(told.begin(), told.end(), k) == told.end();
        })) {
      err_ << shown_ << ": card " << r.card << ": " << DoubtDetail(r.doubtfulColumns, DoubtReasonsText(r))
           << '\n';
      Raise(status_, kReadIncomplete);
      exact = false;
    }
    ++(exact ? counts_.exact : counts_.doubtful);
  }

  void Failure(const std::string& message, ScanFailure kind, const ScanImport* import) override {
    if (options_.json)
      out_.Write(DumpJson(WithProvenance(FailureJson(file_, message, import))) + '\n');
    err_ << shown_ << ": " << message << '\n';
    Raise(status_, StatusOf(kind));
    ++counts_.failures;
  }

 private:
  const ReadOptions& options_;
  const std::string& file_;
  std::string shown_;  // file_ as it may reach a terminal
  CardOutput& out_;
  std::ostream& err_;
  int& status_;
  // The program, the code table and the picture a JSON object came from.
  nlohmann::json WithProvenance(nlohmann::json j) const {
    j["program"] = {{"name", "tessaro-read"}, {"version", TESSARO_VERSION}};
    j["code"] = codes_.Provenance();
    j["picture_sha256"] =
        pictureSha256_.empty() ? nlohmann::json() : nlohmann::json(pictureSha256_);
    return j;
  }

  DeckCheck* deck_;
  const CardCodes& codes_;
  const std::string& pictureSha256_;
  RunCounts& counts_;
  std::optional<CorrectedCard> corrected_;  // for the next card
};

// The cards of one part of a scan's record (its files and failures are
// counted once a scan, by the caller).
void Tally(const ScanRecord& record, BatchTally& tally) {
  record.ForEachCard([&](const CardReading& r) {
    if (r.outcome == CardReading::Outcome::Rejected) {
      ++tally.refused;
    } else if (r.outcome == CardReading::Outcome::Decoded) {
      ++tally.cards;
      if (!r.unknownColumns.empty()) ++tally.doubtful;
    }
  });
}

size_t ThreadsFor(int jobs) {
  if (jobs > 0) return static_cast<size_t>(jobs);
  return std::max(1u, std::thread::hardware_concurrency());
}

// Results a batch holds at most per thread while an earlier scan is still
// being read: enough to keep every thread busy past one slow scan, few
// enough to keep memory small.
constexpr size_t kResultsPerThread = 4;

// Standard output could not take what was written (a full disk, a closed
// pipe): the batch ends, and the run with status 2.
class StandardOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string SystemText(int err) {
  return err != 0 ? std::string(std::strerror(err)) : std::string("input/output error");
}

// Flushes out; StandardOutputError with the system's reason when it failed.
void CheckedFlush(std::ostream& out) {
  errno = 0;
  out.flush();
  if (!out) throw StandardOutputError("standard output: " + SystemText(errno));
}

// Why an output of the run may not be written, before anything is read: the
// run log must open for appending (without waiting for a FIFO's reader), a
// drawing or the summary must be a file that may be written
// (base/atomic_file.h). The --resume file checks itself (cli/resume.h).
std::optional<std::string> RefusedOutput(const std::string& log,
                                         const std::vector<NamedPath>& files) {
  if (!log.empty()) {
    std::string refusal = OutputRefusal(log);
    if (refusal.empty()) {
      const int fd =
          ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
      if (fd < 0) refusal = SystemText(errno);
      if (fd >= 0) ::close(fd);
    }
    if (!refusal.empty()) return "--log " + ShownName(log) + ": " + refusal;
  }
  for (const NamedPath& file : files) {
    if (file.path.empty() || file.what == "--log" || file.what == "--resume") continue;
    const std::string refusal = OutputRefusal(file.path);
    if (!refusal.empty()) return file.what + " " + ShownName(file.path) + ": " + refusal;
  }
  return std::nullopt;
}

}  // namespace

int ReadScans(const ReadOptions& options, std::ostream& out, std::ostream& err,
              const std::function<void(const std::string&)>& beforeScan) {
  int status = kReadOk;
  if (!options.resume.empty() && (!options.json || options.sort)) {
    err << "tessaro-read: --resume needs --json and cannot be used with --sort\n";
    return kReadBadScan;
  }
  const auto started = std::chrono::steady_clock::now();
  const bool autoCode = options.code == kAutoCode;
  const std::optional<ShippedCode> named = autoCode ? std::nullopt : ShippedCodeNamed(options.code);
  const std::string table = named                       ? FindDataFile(std::string(named->file))
                            : options.codeTable.empty() ? DefaultCodeTable()
                                                        : options.codeTable;

  ScanReadOptions readOptions;
  readOptions.at = options.at;
  readOptions.import = options.import;
  readOptions.limits = options.limits;
  readOptions.side = options.side;
  readOptions.codeTable = table;
  readOptions.draw = !options.drawing.empty();
  readOptions.columns = options.deckFormat
                            ? kCardColumns
                            : std::max(options.columns, options.deck ? options.sequenceLast : 0);

  const ScanList list = ListScans(options.scans, options.recursive);
  for (const std::string& problem : list.problems) {
    err << problem << '\n';
    Raise(status, kReadBadScan);
  }
  const std::vector<std::string> files =
      options.shard ? TakeShard(list.files, *options.shard) : list.files;

  // Nothing is read or written when an output would land on an input.
  std::vector<NamedPath> outputs{
      {"--log", options.log}, {"--summary", options.summary}, {"--resume", options.resume}};
  std::vector<NamedPath> inputs{{"--code-table", table}};
  for (size_t index = 0; index < files.size(); ++index) {
    inputs.push_back({"scan", files[index]});
    if (!options.drawing.empty()) {
      outputs.push_back({"--drawing", DrawingFileFor(options.drawing, index, files.size())});
    }
  }
  std::vector<NamedPath> drawings;
  for (const NamedPath& output : outputs)
    if (output.what == "--drawing") drawings.push_back(output);
  std::optional<std::string> overInput = OutputOverInput(outputs, inputs);
  if (!overInput) overInput = PagedOutputOverInput(drawings, inputs);
  if (overInput) {
    err << "tessaro-read: " << *overInput << '\n';
    return kReadBadScan;
  }
  if (const auto refused = RefusedOutput(options.log, outputs)) {
    err << "tessaro-read: " << *refused << '\n';
    return kReadBadScan;
  }
  // The code table is read once for the whole run and shared by the threads.
  try {
    readOptions.table = std::make_shared<const CodeTableFile>(ReadCodeTableFile(table));
  } catch (const IoError& e) {
    err << "tessaro-read: code table " << e.what() << '\n';
    return kReadCodeTable;
  }
  // A missing or damaged table stops the run before any scan is traced.
  if (!readOptions.table->load) {
    err << "tessaro-read: " << CodeTableMessage(readOptions.table->load) << '\n';
    return kReadCodeTable;
  }
  CardCodes codes;
  codes.name = named                       ? std::string(named->name)
               : options.codeTable.empty() ? std::string(kShippedCodes[0].name)
                                           : options.codeTable;
  if (readOptions.table->load) codes.text.push_back(&readOptions.table->entries);
  try {
    codes.sha256 = RegularFileSha256(table).value_or("");
  } catch (const IoError&) {
    // A table that cannot be read fails every card on its own.
  }
  // The shipped text codes: the candidates of --code auto and what tells
  // binary cards. One that is missing or damaged is left out.
  std::vector<std::string> shippedFiles;
  for (LoadedCode& loaded : LoadShippedCodes()) {
    codes.shipped.push_back(std::move(loaded.code));
    shippedFiles.push_back(std::move(loaded.file));
  }
  for (const CodeCandidate& code : codes.shipped) codes.text.push_back(&code.entries);
  if (autoCode && codes.shipped.empty()) {
    err << "tessaro-read: --code auto: none of the shipped code tables could be read\n";
    return kReadCodeTable;
  }
  RunCounts counts;

  std::optional<ResumeFile> resume;
  if (!options.resume.empty()) {
    try {
      resume.emplace(options.resume);
    } catch (const IoError& e) {
      err << "tessaro-read: --resume " << e.what() << '\n';
      return kReadBadScan;
    }
  }
  std::ostream& sink = resume ? resume->Out() : out;
  std::atomic<int64_t> skipped{0};

  BatchTally tally;
  BatchProgress progress(tally, static_cast<int64_t>(files.size()), err,
                         options.progress && files.size() > 1);
  CardOutput output(sink, options.deck && options.sort);
  if (options.deckFormat) sink << DeckHeader(*options.deckFormat);
  std::optional<DeckCheck> deck;
  if (options.deck) deck.emplace(options.sequenceFirst, options.sequenceLast);

  // A scan's record is given in parts, one a page (a multi-page TIFF's pages
  // reach the output as they are read), the last closing the scan.
  auto work = [&](size_t index, size_t, const std::function<void(ScanRecord&&)>& give) {
    ScanRecord record;
    NullConsole quiet;
    ConsoleSink& console = options.verbose ? static_cast<ConsoleSink&>(record) : quiet;
    RunLog log(console);
    if (!options.log.empty()) log.SetLogName(options.log);
    // Without -v and --log no line is wanted: the events are not even made.
    ConsoleTrace words(console, log);
    const Trace trace = options.verbose || !options.log.empty() ? Trace(words) : Trace();
    std::string sha;
    if (options.json) sha = RegularFileSha256(files[index]).value_or("");
    record.pictureSha256 = sha;
    if (resume && resume->Holds(files[index], sha)) {
      record.skipped = true;
      ++skipped;
      ++tally.files;
      give(std::move(record));
      return;
    }
    bool failed = false;
    auto part = [&] {
      Tally(record, tally);
      failed = failed || record.HasFailure();
      give(std::move(record));
      record = ScanRecord{};
      record.pictureSha256 = sha;
    };
    // Whatever goes wrong in one scan (memory exhausted, a broken
    // invariant) is that scan's failure: the batch goes on.
    try {
      if (beforeScan) beforeScan(files[index]);
      // The corrections are read first: a damaged file is said before the cards.
      std::optional<PictureCorrections> corrections;
      std::vector<const CardCorrections*> used;
      const std::string correctionsFile = CorrectionsFileFor(files[index]);
      if (options.corrections) {
        try {
          corrections = LoadCorrections(correctionsFile);
        } catch (const CorrectionsError& e) {
          record.Note(std::string(e.what()) + "; read without corrections", true);
        }
      }
      const std::string drawing =
          options.drawing.empty() ? std::string() : DrawingFileFor(options.drawing, index, files.size());
      ReadScanPages(files[index], readOptions, trace, [&](ScanPage&& page) {
        ReportPage(page, record);
        if (corrections) record.ApplyCorrections(*corrections, files[index], correctionsFile, used);
        if (page.cardsRead && !drawing.empty()) {
          // Each page of a multi-page picture has a drawing of its own.
          const import::ImportReport* report = page.import ? &page.import->report : nullptr;
          try {
            ColourCycle colours;  // every page's drawing from the cycle's start
            SavePng(PageDrawing(page, colours), report && report->pages > 1
                                      ? PageDrawingFile(drawing, report->page)
                                      : drawing);
          } catch (const TessaroError& e) {
            record.Failure(e.what(), ScanFailure::BadScan, nullptr);
          } catch (const std::bad_alloc&) {
            // The page-sized drawing is made here, after the page was read.
            record.Failure(kOutOfMemoryMessage, ScanFailure::BadScan, nullptr);
          }
        }
        part();
      });
      if (corrections) record.NoteUnused(*corrections, correctionsFile, used);
    } catch (const std::exception& e) {
      record.Failure(e.what(), ScanFailure::BadScan, nullptr);
    } catch (...) {
      record.Failure("Unknown error", ScanFailure::BadScan, nullptr);
    }
    Tally(record, tally);
    if (failed || record.HasFailure()) ++tally.failed;
    ++tally.files;
    give(std::move(record));
  };
  auto replay = [&](size_t index, const ScanRecord& record) {
    if (record.skipped) return;
    // The scan's lines for err are gathered first, so that the progress
    // line is erased only when there is something to write.
    std::ostringstream scanErr;
    StreamConsole errConsole(scanErr, "standard error");
    FrontReport report(options, files[index], output, scanErr, status, deck ? &*deck : nullptr,
                       codes, record.pictureSha256, counts);
    record.Replay(errConsole, report, &report);
    if (scanErr.tellp() > 0) {
      progress.Erase();
      err << scanErr.str();
    }
    if (resume) {
      sink.flush();
      resume->Check();
    } else {
      CheckedFlush(out);
    }
    progress.Draw();
  };
  // --code auto: every scan is held until the whole deck is read.
  std::vector<std::pair<size_t, ScanRecord>> held;
  auto emit = [&](size_t index, ScanRecord&& record) {
    if (autoCode) {
      held.emplace_back(index, std::move(record));
    } else {
      replay(index, record);
    }
  };
  auto tick = [&] { progress.Draw(); };
  std::optional<CodeChoice> choice;
  try {
    RunOrderedParts<ScanRecord>(files.size(), ThreadsFor(options.jobs),
                                kResultsPerThread * ThreadsFor(options.jobs), work, emit, tick);
    if (autoCode) {
      std::vector<std::vector<std::string>> textCards;
      for (const auto& [index, record] : held) {
        record.ForEachCard([&](const CardReading& r) {
          if (r.outcome == CardReading::Outcome::Decoded &&
              ClassifyCard(r.punched, codes.text) == CardKind::Text)
            textCards.push_back(r.punched);
        });
      }
      choice = ChooseCode(codes.shipped, textCards);
      codes.recode = &codes.shipped[choice->chosen].entries;
      codes.name = codes.shipped[choice->chosen].name;
      try {
        codes.sha256 = RegularFileSha256(shippedFiles[choice->chosen]).value_or("");
      } catch (const IoError&) {
        codes.sha256.clear();
      }
      progress.Erase();
      err << "tessaro-read: " << choice->Describe(codes.shipped) << '\n';
      if (choice->verdict == CodeChoice::Verdict::Unsettled) Raise(status, kReadIncomplete);
      for (const auto& [index, record] : held) replay(index, record);
    }
    progress.Erase();
    if (deck) deck->Finish(err);
    output.Finish();
    if (!resume) CheckedFlush(out);
  } catch (const IoError& e) {  // the --resume file could not be written (replay checks each flush)
    progress.Erase();
    err << "tessaro-read: " << e.what() << '\n';
    return kReadBadScan;
  } catch (const StandardOutputError& e) {
    // What was read is lost with the output: said, and never status 0.
    progress.Erase();
    err << "tessaro-read: " << e.what() << '\n';
    Raise(status, kReadBadScan);
  }
  if (files.size() > 1 || resume) {
    std::string summary = "tessaro-read: " + progress.Summary();
    if (resume) {
      summary +=
          ", " + std::to_string(skipped.load()) + " skipped (already in " + options.resume + ")";
    }
    err << summary << '\n';
  }
  if (!options.summary.empty()) {
    nlohmann::json code = codes.Provenance();
    if (choice) {
      code["chosen_by"] = "auto";
      code["verdict"] = choice->Describe(codes.shipped);
      nlohmann::json unknown = nlohmann::json::object();
      for (size_t c = 0; c < codes.shipped.size(); ++c)
        unknown[codes.shipped[c].name] = choice->unknown[c];
      code["unknown_columns"] = unknown;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const nlohmann::json summary{
        {"program", {{"name", "tessaro-read"}, {"version", TESSARO_VERSION}}},
        {"scans", files.size()},
        {"failed_scans", counts.failures},
        {"cards", counts.cards},
        {"exact", counts.exact},
        {"doubtful", counts.doubtful},
        {"refused", counts.refused},
        {"binary", counts.binary},
        {"code", code},
        {"sequence", options.deck ? nlohmann::json{{"out_of_order", counts.outOfOrder},
                                                   {"duplicates", counts.duplicates}}
                                  : nlohmann::json()},
        {"exit_status", status},
        {"seconds", seconds}};
    try {
      const std::string text = DumpJson(summary) + '\n';
      WriteFileAtomically(options.summary, [&](std::FILE* f) {
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
          throw IoError(options.summary, "write failed");
      });
    } catch (const TessaroError& e) {
      err << "tessaro-read: --summary " << e.what() << '\n';
      Raise(status, kReadBadScan);
    }
  }
  err.flush();
  if (!err) Raise(status, kReadBadScan);  // nowhere left to say why
  return status;
}

}  // namespace tessaro
