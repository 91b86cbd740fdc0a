#include "cli/read_front.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "base/console.h"
#include "base/errors.h"
#include "base/runlog.h"
#include "base/sha256.h"
#include "cli/card_picture.h"
#include "cli/deck_check.h"
#include "cli/ordered_batch.h"
#include "cli/output_guard.h"
#include "cli/png_writer.h"
#include "cli/progress.h"
#include "cli/resume.h"
#include "cli/scan_list.h"
#include "cli/scan_record.h"
#include "reading/card_json.h"
#include "reading/data_files.h"
#include "reading/import/decoder_messages.h"
#include "reading/json_text.h"
#include "reading/messages.h"
#include "reading/pipeline.h"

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

std::string DrawingFileFor(const std::string& drawing, size_t index, size_t count) {
  if (count <= 1) return drawing;
  std::filesystem::path p(drawing);
  std::filesystem::path name = p.stem();
  name += "-" + std::to_string(index + 1);
  name += p.extension();
  return (p.parent_path() / name).string();
}

namespace {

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
class FrontReport final : public ScanReport {
 public:
  FrontReport(const ReadOptions& options, const std::string& file, const std::string& sha256,
              CardOutput& out, std::ostream& err, int& status, DeckCheck* deck)
      : options_(options),
        file_(file),
        sha256_(sha256),
        out_(out),
        err_(err),
        status_(status),
        deck_(deck) {}

  void Card(const CardReading& r, const ScanImport* import) override {
    if (r.outcome == CardReading::Outcome::Rejected) {
      if (options_.json) out_.Write(DumpJson(WithSha(CardJson(file_, r, import))) + '\n');
      err_ << file_ << ": card " << r.card << ": " << kRescanMessage << '\n';
      Raise(status_, kReadIncomplete);
      return;
    }
    // The pipeline may have decoded more columns than are printed (for the
    // sequence field); only the printed ones count.
    const std::string text = r.text.substr(0, static_cast<size_t>(options_.columns));
    std::vector<int32_t> unknownColumns;
    for (int32_t column : r.unknownColumns)
      if (column <= options_.columns) unknownColumns.push_back(column);
    std::optional<SequencePlace> place;
    if (deck_) place = deck_->Add(r.text, file_ + ": card " + std::to_string(r.card), err_);
    const std::optional<SequenceKey> key = place ? place->key : std::nullopt;
    if (options_.json) {
      nlohmann::json j = CardJson(file_, r, import, options_.columns);
      if (place) j["sequence"] = SequenceJson(*place);
      out_.Write(DumpJson(WithSha(std::move(j))) + '\n', key);
    } else if (options_.ascii) {
      out_.Write(CardPicture(text, r.punched), key);
    } else {
      out_.Write(text + '\n', key);
    }
    if (!unknownColumns.empty()) {
      err_ << file_ << ": card " << r.card << ": " << unknownColumns.size()
           << " column(s) unknown\n";
      Raise(status_, kReadIncomplete);
    }
    // Doubt beyond the unknown columns (already reported above).
    if (r.DoubtBeyondUnknown()) {
      err_ << file_ << ": card " << r.card << ": " << DoubtDetail(r.doubtfulColumns, r.doubtReason)
           << '\n';
      Raise(status_, kReadIncomplete);
    }
  }

  void Failure(const std::string& message, ScanFailure kind, const ScanImport* import) override {
    if (options_.json) out_.Write(DumpJson(WithSha(FailureJson(file_, message, import))) + '\n');
    err_ << file_ << ": " << message << '\n';
    Raise(status_, StatusOf(kind));
  }

 private:
  nlohmann::json WithSha(nlohmann::json j) const {
    j["picture_sha256"] = sha256_.empty() ? nlohmann::json(nullptr) : nlohmann::json(sha256_);
    return j;
  }

  const ReadOptions& options_;
  const std::string& file_;
  const std::string& sha256_;
  CardOutput& out_;
  std::ostream& err_;
  int& status_;
  DeckCheck* deck_;
};

void Tally(const ScanRecord& record, BatchTally& tally) {
  record.ForEachCard([&](const CardReading& r) {
    if (r.outcome == CardReading::Outcome::Rejected) {
      ++tally.refused;
    } else if (r.outcome == CardReading::Outcome::Decoded) {
      ++tally.cards;
      if (!r.unknownColumns.empty()) ++tally.doubtful;
    }
  });
  if (record.HasFailure()) ++tally.failed;
  ++tally.files;
}

size_t ThreadsFor(int jobs) {
  if (jobs > 0) return static_cast<size_t>(jobs);
  return std::max(1u, std::thread::hardware_concurrency());
}

// Results a batch holds at most per thread while an earlier scan is still
// being read: enough to keep every thread busy past one slow scan, few
// enough to keep memory small.
constexpr size_t kResultsPerThread = 4;

}  // namespace

int ReadScans(const ReadOptions& options, std::ostream& out, std::ostream& err,
              const std::function<void(const std::string&)>& beforeScan) {
  int status = kReadOk;
  if (!options.resume.empty() && (!options.json || options.sort)) {
    err << "tessaro-read: --resume needs --json and cannot be used with --sort\n";
    return kReadBadScan;
  }
  const std::string table = options.codeTable.empty() ? DefaultCodeTable() : options.codeTable;

  ScanReadOptions readOptions;
  readOptions.at = options.at;
  readOptions.import = options.import;
  readOptions.limits = options.limits;
  readOptions.side = options.side;
  readOptions.codeTable = table;
  readOptions.draw = !options.drawing.empty();
  readOptions.columns = std::max(options.columns, options.deck ? options.sequenceLast : 0);

  const ScanList list = ListScans(options.scans, options.recursive);
  for (const std::string& problem : list.problems) {
    err << problem << '\n';
    Raise(status, kReadBadScan);
  }
  const std::vector<std::string> files =
      options.shard ? TakeShard(list.files, *options.shard) : list.files;

  // Nothing is read or written when an output would land on an input.
  std::vector<NamedPath> outputs{{"--log", options.log}, {"--resume", options.resume}};
  std::vector<NamedPath> inputs{{"--code-table", table}};
  for (size_t index = 0; index < files.size(); ++index) {
    inputs.push_back({"scan", files[index]});
    if (!options.drawing.empty()) {
      outputs.push_back({"--drawing", DrawingFileFor(options.drawing, index, files.size())});
    }
  }
  if (const auto refused = OutputOverInput(outputs, inputs)) {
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
  std::optional<DeckCheck> deck;
  if (options.deck) deck.emplace(options.sequenceFirst, options.sequenceLast);

  auto work = [&](size_t index, size_t) {
    ScanRecord record;
    NullConsole quiet;
    ConsoleSink& console = options.verbose ? static_cast<ConsoleSink&>(record) : quiet;
    RunLog log(console);
    if (!options.log.empty()) log.SetLogName(options.log);
    if (options.json) record.pictureSha256 = RegularFileSha256(files[index]).value_or("");
    if (resume && resume->Holds(files[index], record.pictureSha256)) {
      record.skipped = true;
      ++skipped;
      ++tally.files;
      return record;
    }
    // Whatever goes wrong in one scan (memory exhausted, a broken
    // invariant) is that scan's failure: the batch goes on.
    try {
      if (beforeScan) beforeScan(files[index]);
      ScanReader reader(console, log, readOptions);
      if (reader.Read(files[index], record) && !options.drawing.empty()) {
        try {
          SavePng(reader.Drawing(), DrawingFileFor(options.drawing, index, files.size()));
        } catch (const TessaroError& e) {
          record.Failure(e.what(), ScanFailure::BadScan, nullptr);
        }
      }
    } catch (const std::exception& e) {
      record.Failure(e.what(), ScanFailure::BadScan, nullptr);
    } catch (...) {
      record.Failure("Unknown error", ScanFailure::BadScan, nullptr);
    }
    Tally(record, tally);
    return record;
  };
  auto emit = [&](size_t index, ScanRecord&& record) {
    if (record.skipped) return;
    // The scan's lines for err are gathered first, so that the progress
    // line is erased only when there is something to write.
    std::ostringstream scanErr;
    StreamConsole errConsole(scanErr, "standard error");
    FrontReport report(options, files[index], record.pictureSha256, output, scanErr, status,
                       deck ? &*deck : nullptr);
    record.Replay(errConsole, report);
    // Standard error is held while written: a line written while another
    // thread decodes would be caught with the decoder's messages.
    const std::lock_guard held(import::StandardErrorMutex());
    if (scanErr.tellp() > 0) {
      progress.Erase();
      err << scanErr.str();
    }
    sink.flush();
    if (resume) resume->Check();
    progress.Draw();
  };
  // The progress line waits for no decoding: it is drawn at the next tick.
  auto tick = [&] {
    const std::unique_lock held(import::StandardErrorMutex(), std::try_to_lock);
    if (held) progress.Draw();
  };
  try {
    RunOrdered<ScanRecord>(files.size(), ThreadsFor(options.jobs),
                           kResultsPerThread * ThreadsFor(options.jobs), work, emit, tick);
  } catch (const IoError& e) {  // the --resume file could not be written (emit checks each flush)
    progress.Erase();
    err << "tessaro-read: " << e.what() << '\n';
    return kReadBadScan;
  }
  progress.Erase();
  if (deck) deck->Finish(err);
  output.Finish();
  if (files.size() > 1 || resume) {
    std::string summary = "tessaro-read: " + progress.Summary();
    if (resume) {
      summary +=
          ", " + std::to_string(skipped.load()) + " skipped (already in " + options.resume + ")";
    }
    err << summary << '\n';
  }
  out.flush();
  return status;
}

}  // namespace tessaro
