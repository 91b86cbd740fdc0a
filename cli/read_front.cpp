#include "cli/read_front.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/console.h"
#include "base/errors.h"
#include "base/runlog.h"
#include "cli/png_writer.h"
#include "reading/data_files.h"
#include "reading/messages.h"
#include "reading/pipeline.h"

namespace tessaro {

namespace {

void Raise(int& status, int value) {
  if (value > status) status = value;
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

nlohmann::json ImportJson(const ScanImport& import) {
  if (!import.converted)
    return {{"converted", false}, {"format", "BMP"}, {"mirrored", import.mirrored}};
  const import::ImportReport& r = import.report;
  return {{"converted", true},
          {"format", r.format},
          {"mirrored", import.mirrored},
          {"bits_per_pixel", r.depth},
          {"width", r.width},
          {"height", r.height},
          {"threshold", r.threshold},
          {"threshold_source", r.thresholdGiven ? "--threshold" : "otsu"},
          {"inverted", r.inverted},
          {"resolution", r.resolution},
          {"dpi", r.resolution * import::kMmPerInch},
          {"resolution_source", import::SourceName(r.source)},
          {"file_dpi", r.fileDpi > 0 ? nlohmann::json(r.fileDpi) : nlohmann::json()}};
}

// "doubtful columns 3 17 40" and the reasons, "; " between them.
std::string DoubtText(const CardReading& r) {
  std::string text;
  if (!r.doubtfulColumns.empty()) {
    text = r.doubtfulColumns.size() == 1 ? "doubtful column" : "doubtful columns";
    for (int32_t k : r.doubtfulColumns) text += " " + std::to_string(k);
  }
  if (!r.doubtReason.empty()) {
    if (!text.empty()) text += "; ";
    text += r.doubtReason;
  }
  return text;
}

// Writes what one scan gave: text lines or JSON objects to out, failures to err.
class FrontReport final : public ScanReport {
 public:
  FrontReport(const ReadOptions& options, const std::string& file, std::ostream& out,
              std::ostream& err, int& status)
      : options_(options), file_(file), out_(out), err_(err), status_(status) {}

  void Card(const CardReading& r, const ScanImport* import) override {
    if (r.outcome == CardReading::Outcome::Rejected) {
      if (options_.json) {
        nlohmann::json j{{"file", file_}, {"card", r.card}, {"error", kRescanMessage}};
        if (import) j["import"] = ImportJson(*import);
        out_ << j.dump() << '\n';
      }
      err_ << file_ << ": card " << r.card << ": " << kRescanMessage << '\n';
      Raise(status_, kReadIncomplete);
      return;
    }
    if (options_.json) {
      nlohmann::json j{{"file", file_},
                       {"card", r.card},
                       {"centroid", {r.centroid.x, r.centroid.y}},
                       {"text", r.text},
                       {"unknown_columns", r.unknownColumns},
                       {"holes", r.holes},
                       {"holes_without_cell", r.holesWithoutCell},
                       {"doubtful_columns", r.doubtfulColumns},
                       {"orientation", OrientationName(r.orientation)},
                       {"orientation_sure", r.orientationSure}};
      j["quality_first"] =
          std::isnan(r.qualityFirst) ? nlohmann::json() : nlohmann::json(r.qualityFirst);
      j["quality_last"] =
          std::isnan(r.qualityLast) ? nlohmann::json() : nlohmann::json(r.qualityLast);
      if (import) j["import"] = ImportJson(*import);
      out_ << j.dump() << '\n';
    } else {
      out_ << r.text << '\n';
    }
    if (!r.unknownColumns.empty()) {
      err_ << file_ << ": card " << r.card << ": " << r.unknownColumns.size()
           << " column(s) unknown\n";
      Raise(status_, kReadIncomplete);
    }
    // Doubt beyond the unknown columns (already reported above).
    if (r.DoubtBeyondUnknown()) {
      err_ << file_ << ": card " << r.card << ": " << DoubtText(r) << '\n';
      Raise(status_, kReadIncomplete);
    }
  }

  void Failure(const std::string& message, int code, const ScanImport* import) override {
    if (options_.json) {
      nlohmann::json j{{"file", file_}, {"error", message}};
      if (import) j["import"] = ImportJson(*import);
      out_ << j.dump() << '\n';
    }
    err_ << file_ << ": " << message << '\n';
    Raise(status_, code);
  }

 private:
  const ReadOptions& options_;
  const std::string& file_;
  std::ostream& out_;
  std::ostream& err_;
  int& status_;
};

}  // namespace

int ReadScans(const ReadOptions& options, std::ostream& out, std::ostream& err) {
  int status = kReadOk;
  const std::string table = options.codeTable.empty() ? DefaultCodeTable() : options.codeTable;

  StreamConsole errConsole(err, "standard error");
  NullConsole quiet;
  ConsoleSink& console = options.verbose ? static_cast<ConsoleSink&>(errConsole) : quiet;

  ScanReadOptions readOptions;
  readOptions.at = options.at;
  readOptions.import = options.import;
  readOptions.side = options.side;
  readOptions.codeTable = table;
  readOptions.draw = !options.drawing.empty();

  for (size_t index = 0; index < options.scans.size(); ++index) {
    const std::string& file = options.scans[index];
    FrontReport report(options, file, out, err, status);
    RunLog log(console);
    if (!options.log.empty()) log.SetLogName(options.log);
    ScanReader reader(console, log, readOptions);
    if (!reader.Read(file, report)) continue;
    if (!options.drawing.empty()) {
      try {
        SavePng(reader.Drawing(), DrawingFileFor(options.drawing, index, options.scans.size()));
      } catch (const TessaroError& e) {
        report.Failure(e.what(), kReadBadScan, nullptr);
      }
    }
  }
  out.flush();
  return status;
}

}  // namespace tessaro
