/*
 * Reads a list of scans one after another, writing the decoded text of their cards to one stream
 * and the failures to another. Each scan gets a pipeline, log and picture of its own and goes
 * through loading, header check, tracing, optional drawing and card reading in that order, each
 * step working on what the one before left in the pipeline. A failure ends the work on its scan or
 * card, not on the list. The exit status is carried from scan to scan and can only rise.
 */
#include "tools/read/read_front.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "numerics/console.h"
#include "numerics/errors.h"
#include "numerics/runlog.h"
#include "shell/pipeline.h"
#include "tools/read/png_writer.h"

namespace tessaro {

namespace {

// Keeps the worst status: after a 3, a later 1 leaves 3 in place.
void Raise(int& status, int value) {
  if (value > status) status = value;
}

}  // namespace

// A table in the current directory wins over the shipped one. The shipped path is returned without
// a test that it exists, so a missing table shows up only when a card is read.
std::string DefaultCodeTable() {
  if (std::filesystem::exists(kDefaultCodeTableName)) return kDefaultCodeTableName;
  return std::string(TESSARO_DATA_DIR) + "/" + kDefaultCodeTableName;
}

// With several scans the number goes before the extension: "out/cards.png" with index 1 of 3 gives
// "out/cards-2.png". Without it each scan would overwrite the drawing of the one before.
std::string DrawingFileFor(const std::string& drawing, size_t index, size_t count) {
  if (count <= 1) return drawing;
  std::filesystem::path p(drawing);
  std::filesystem::path name = p.stem();
  name += "-" + std::to_string(index + 1);
  name += p.extension();
  return (p.parent_path() / name).string();
}

int ReadScans(const ReadOptions& options, std::ostream& out, std::ostream& err) {
  int status = kReadOk;
  const std::string table = options.codeTable.empty() ? DefaultCodeTable() : options.codeTable;

  StreamConsole errConsole(err, "standard error");
  NullConsole quiet;
  ConsoleSink& console = options.verbose ? static_cast<ConsoleSink&>(errConsole) : quiet;

  for (size_t index = 0; index < options.scans.size(); ++index) {
    const std::string& file = options.scans[index];
    // With JSON the failure goes to both streams, so a program reading only `out` still learns of
    // it.
    auto fail = [&](const std::string& message, int code) {
      if (options.json) {
        out << nlohmann::json{{"file", file}, {"error", message}}.dump() << '\n';
      }
      err << file << ": " << message << '\n';
      Raise(status, code);
    };

    RunLog log(console);
    if (!options.log.empty()) log.SetLogName(options.log);
    RecordingStatusLine statusLine;
    RasterPicture picture;
    ReadingPipeline pipeline(console, log, statusLine, picture);
    pipeline.SetCodeTableName(table);

    try {
      if (!pipeline.scan.LoadScanFile(file)) {
        fail("does Not exist", kReadBadScan);
        continue;
      }
      if (!pipeline.scan.CheckScanHeader()) {
        fail("Not a proper B/W picture !!", kReadBadScan);
        continue;
      }
      if (!pipeline.TraceAndIdentify()) {
        fail(kNoCardMessage, kReadNoCard);
        continue;
      }
      // The result drawing is made only when it is to be saved: clearing and
      // copying a page-sized colour raster costs more than the whole reading.
      if (!options.drawing.empty()) pipeline.DrawResult();

      std::vector<int32_t> cards;
      if (options.at) {
        const int32_t card = pipeline.CardAt(*options.at);
        if (card == 0) {
          fail("Now click ON punchcard", kReadNoCard);
          continue;
        }
        cards.push_back(card);
      } else {
        // Pieces are numbered from 1, which leaves 0 free as CardAt's answer for no card.
        for (int32_t p = 1; p <= pipeline.store.PieceCount(); ++p)
          if (pipeline.IsAcceptedCard(p)) cards.push_back(p);
      }

      for (int32_t card : cards) {
        const CardReading r = pipeline.ReadCard(card);
        if (r.outcome == CardReading::Outcome::Rejected) {
          if (options.json) {
            out << nlohmann::json{{"file", file}, {"card", card}, {"error", kRescanMessage}}.dump()
                << '\n';
          }
          err << file << ": card " << card << ": " << kRescanMessage << '\n';
          Raise(status, kReadIncomplete);
          continue;
        }
        if (r.outcome == CardReading::Outcome::CodeTableFailed) {
          fail(statusLine.Text(), kReadCodeTable);
          // This leaves the card loop only: a drawing asked for is still saved, and the next scan
          // is still read.
          break;
        }
        if (options.json) {
          nlohmann::json j{{"file", file},
                           {"card", card},
                           {"centroid", {r.centroid.x, r.centroid.y}},
                           {"text", r.text},
                           {"unknown_columns", r.unknownColumns},
                           {"holes", r.holes},
                           {"holes_without_cell", r.holesWithoutCell}};
          // JSON has no NaN, so such a quality is written as null.
          j["quality_first"] = std::isnan(r.qualityFirst) ? nlohmann::json() : nlohmann::json(r.qualityFirst);
          j["quality_last"] = std::isnan(r.qualityLast) ? nlohmann::json() : nlohmann::json(r.qualityLast);
          out << j.dump() << '\n';
        } else {
          out << r.text << '\n';
        }
        if (!r.unknownColumns.empty()) {
          err << file << ": card " << card << ": " << r.unknownColumns.size()
              << " column(s) unknown\n";
          Raise(status, kReadIncomplete);
        }
      }
      if (!options.drawing.empty())
        SavePng(picture.Picture(), DrawingFileFor(options.drawing, index, options.scans.size()));
    } catch (const IoError& e) {
      fail(e.what(), kReadBadScan);
    } catch (const TessaroError& e) {
      fail(e.what(), kReadBadScan);
    }
  }
  out.flush();
  return status;
}

}  // namespace tessaro
