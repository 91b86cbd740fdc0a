// Prints the fills of the cell decisions (black fraction of every cell's hole
// rectangle) on real cards: for each file the lowest fill of a punched cell,
// the highest of an unpunched one, and the columns wrong across thresholds.
// Usage: cell_fill_table DIR (holding cards.json and the pictures), or
// cell_fill_table FILE TEXT [FILE TEXT ...].
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/trace.h"
#include "reading/read_scan.h"
#include "punch/punch.h"
#include "testsupport/read_back.h"

using namespace tessaro;

namespace {

class Collect final : public ScanReport {
 public:
  void Card(const CardReading& reading, const ScanImport*) override { cards.push_back(reading); }
  void Failure(const std::string&, ScanFailure, const ScanImport*) override {}
  std::vector<CardReading> cards;
};

// Truth of cell (i, j) from the text: card column 80 - i, code row 11 - j.
bool TruePunched(const std::string& text, int i, int j) {
  const int column = 80 - i;
  if (column > static_cast<int>(text.size())) return false;
  const auto code = punch::CardCode(text[static_cast<size_t>(column - 1)]);
  return code && (*code)[static_cast<size_t>(11 - j)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string dir = argv[1];
  nlohmann::json cards = nlohmann::json::array();
  if (argc == 2) {
    std::ifstream(dir + "/cards.json") >> cards;
  } else {
    dir = ".";
    for (int a = 1; a + 1 < argc; a += 2)
      cards.push_back({{"file", argv[a]}, {"text", argv[a + 1]}});
  }
  const double thresholds[] = {0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
  std::printf("%-32s %8s %8s %8s %8s %8s  wrong columns at threshold", "file", "minHole",
              "holeCore", "holeCap", "maxBlank", "n>0.3");
  for (double t : thresholds) std::printf(" %4.2f", t);
  std::printf("\n");
  for (const auto& c : cards) {
    const std::string file = c["file"];
    const std::string text = c["text"];
    const Trace quiet;
    ScanReadOptions options;
    options.codeTable = testing::CodeTablePath();
    Collect got;
    ReportResult(ReadScan(dir + "/" + file, options, quiet), got);
    if (got.cards.size() != 1 || !got.cards[0].cells.measured) {
      std::printf("%-32s not read\n", file.c_str());
      continue;
    }
    const CellDecisions& cells = got.cards[0].cells;
    double minHole = 1, maxBlank = 0, maxHoleCap = 0, minHoleCore = 1;
    int blankAbove = 0;
    for (int i = 0; i < kGridColumns; ++i)
      for (int j = 0; j < kGridRows; ++j) {
        const double f = cells.Fill(i, j);
        if (TruePunched(text, i, j)) {
          minHole = std::min(minHole, f);
          maxHoleCap = std::max(maxHoleCap, static_cast<double>(cells.CapFill(i, j)));
          minHoleCore = std::min(minHoleCore, static_cast<double>(cells.CoreFill(i, j)));
        } else {
          if (f > 0.45 && std::getenv("TESSARO_SHOW_CELLS"))
            std::printf("  blank cell column %d row index %d fill %.3f cap %.3f core %.3f\n",
                        80 - i, 11 - j, f, cells.CapFill(i, j), cells.CoreFill(i, j));

          maxBlank = std::max(maxBlank, f);
          blankAbove += f > 0.3;
        }
      }
    std::printf("%-32s %8.3f %8.3f %8.3f %8.3f %8d ", file.c_str(), minHole, minHoleCore,
                maxHoleCap, maxBlank, blankAbove);
    for (double t : thresholds) {
      int wrong = 0;
      for (int i = 8; i < kGridColumns; ++i) {
        bool bad = false;
        for (int j = 0; j < kGridRows; ++j)
          bad |= (cells.Fill(i, j) >= t) != TruePunched(text, i, j);
        wrong += bad;
      }
      std::printf(" %4d", wrong);
    }
    std::printf("   text: %s\n", got.cards[0].text.c_str());
  }
}
