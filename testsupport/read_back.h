// Renders cards with the card punch and reads them back through the real
// pipeline, as the command-line reader does.
#pragma once

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "reading/pipeline.h"
#include "punch/punch.h"
#include "words/trace_words.h"

namespace tessaro::testing {

// The flags build on each other: identified can be true only when proper is, and cards stays empty
// unless identified is true. The console text is kept in every case, so a failed reading can still
// be examined.
struct PageReading {
  bool proper = false;
  bool identified = false;
  std::vector<CardReading> cards;  // ascending piece number
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    // A rejected card keeps its place in the list, so entry i of texts() belongs to cards[i].
    for (const auto& c : cards)
      t.push_back(c.outcome == CardReading::Outcome::Decoded ? c.text : "<rejected>");
    return t;
  }
  std::string console;
};

inline std::string CodeTablePath() {
  return std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex";
}

inline PageReading ReadPage(const punch::PageSpec& page, PipelineOptions options = {},
                            const std::string& codeTable = CodeTablePath()) {
  static int counter = 0;
  // The process id separates test programs that run at the same time, and the counter separates
  // calls within one program; the first call's name ends in "-1.bmp".
  const auto path =
      std::filesystem::temp_directory_path() /
      ("tessaro-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".bmp");
  punch::WriteFileBytes(path.string(), punch::PunchPage(page));
  BufferConsole console;
  RunLog log(console, [] { return 0; });
  ConsoleTrace trace{console, log};
  ReadingPipeline pipeline(trace, options);
  pipeline.SetCodeTableName(codeTable);
  PageReading result;
  // The header is checked only after the file has loaded. If either step fails, both flags stay
  // false and no card is read.
  if (pipeline.LoadScan(
          [&](Scan& scan) { return scan.LoadScanFile(path.string()) && scan.CheckScanHeader(); })) {
    result.proper = true;
    result.identified = static_cast<bool>(pipeline.TraceAndIdentify());
    if (result.identified) {
      // Pieces are numbered from 1 up to and including PieceCount. Pieces that are not accepted as
      // cards are passed over, so an index into cards is not a piece number.
      for (int32_t p = 1; p <= pipeline.Pieces().PieceCount(); ++p)
        if (pipeline.IsAcceptedCard(p)) result.cards.push_back(pipeline.ReadCard(p));
    }
  }
  std::filesystem::remove(path);
  result.console = console.Text();
  return result;
}

// Seventy-two columns that use every character of the code table.
inline std::string AllCharactersLine() {
  // Doubling keeps whole copies of the table: 48 characters become 96 and are then cut to 72. The
  // table must not be empty, or the loop would never end, and must have at most 72 characters for
  // all of them to appear.
  std::string line = punch::CodeTableCharacters();
  while (line.size() < 72) line += line;
  return line.substr(0, 72);
}

// Pads with spaces on the right, and also cuts a longer text to 72 characters.
inline std::string Pad72(std::string s) {
  s.resize(72, ' ');
  return s;
}

inline punch::PageSpec OneCard(const std::string& text, double dpi, double rotation = 0.0,
                               bool front = false) {
  punch::PageSpec page = punch::DeckPage({text}, dpi);
  page.cards[0].rotationDeg = rotation;
  page.cards[0].front = front;
  if (rotation != 0.0) {  // a page with room for the turned card
    const double pi = 3.14159265358979323846;
    const double c = std::abs(std::cos(rotation * pi / 180)),
                 s = std::abs(std::sin(rotation * pi / 180));
    // These are the sides of the turned card's bounding box, in millimetres. At 90 degrees w is
    // 82.55 and h is 187.325, so the page becomes 102.55 by 207.325 with 10 mm free on each side.
    // The absolute values keep both sides positive for angles of any sign or size.
    const double w = 187.325 * c + 82.55 * s, h = 187.325 * s + 82.55 * c;
    page.widthMm = w + 20;
    page.heightMm = h + 20;
    page.cards[0].centreXmm = page.widthMm / 2;
    page.cards[0].centreYmm = page.heightMm / 2;
  }
  return page;
}

}  // namespace tessaro::testing
