// Whole-read benchmark: the steps of reading a page as tessaro-read does
// (load + check, trace, identify, draw, read every card), for a page of four
// fully punched cards with dust at 300 and 600 dpi (A4 width; four cards do
// not fit an A4 height), three such cards on A4, and the bundled sample deck.
// Prints the best time of each step over several runs, its share, the ratio
// of the whole read to the trace alone, and the peak resident size.
//
// Usage: read_bench [runs]   (default 5)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "reading/pipeline.h"
#include "testsupport/punch/punch.h"

using namespace tessaro;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string FullLine(int seed) {
  const std::string& chars = punch::CodeTableCharacters();
  std::string line;
  for (int i = 0; i < 80; ++i) line.push_back(chars[(i * 7 + seed * 13) % chars.size()]);
  return line;
}

struct Steps {
  double load = 1e300, trace = 1e300, identify = 1e300, draw = 1e300, read = 1e300, total = 1e300;
  int cards = 0, exact = 0;
};

Steps Measure(const std::string& file, const std::vector<std::string>& expected, int runs) {
  Steps best;
  for (int r = 0; r < runs; ++r) {
    NullConsole quiet;
    RunLog log(quiet, [] { return 0; });
    RasterPicture picture;
    ReadingPipeline pipeline(quiet, log, picture);
    pipeline.SetCodeTableName(std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex");
    const auto t0 = Clock::now();
    pipeline.scan.LoadScanFile(file);
    pipeline.scan.CheckScanHeader();
    const auto t1 = Clock::now();
    pipeline.store.ContourScan(pipeline.scan);
    const auto t2 = Clock::now();
    const bool ok = static_cast<bool>(pipeline.IdentifyCards());
    const auto t3 = Clock::now();
    if (ok) pipeline.DrawResult();
    const auto t4 = Clock::now();
    int cards = 0, exact = 0;
    if (ok) {
      for (int32_t p = 1; p <= pipeline.store.PieceCount(); ++p) {
        if (!pipeline.IsAcceptedCard(p)) continue;
        const CardReading c = pipeline.ReadCard(p);
        ++cards;
        for (const auto& e : expected) exact += c.text == e.substr(0, 72);
      }
    }
    const auto t5 = Clock::now();
    best.load = std::min(best.load, Ms(t1 - t0));
    best.trace = std::min(best.trace, Ms(t2 - t1));
    best.identify = std::min(best.identify, Ms(t3 - t2));
    best.draw = std::min(best.draw, Ms(t4 - t3));
    best.read = std::min(best.read, Ms(t5 - t4));
    best.total = std::min(best.total, Ms(t5 - t0));
    best.cards = cards;
    best.exact = exact;
  }
  return best;
}

void Report(const char* name, const Steps& s) {
  const double sum = s.load + s.trace + s.identify + s.draw + s.read;
  std::printf("%s: %d cards read, %d exactly\n", name, s.cards, s.exact);
  std::printf("  load+check %8.2f ms %5.1f %%\n", s.load, 100 * s.load / sum);
  std::printf("  trace      %8.2f ms %5.1f %%\n", s.trace, 100 * s.trace / sum);
  std::printf("  identify   %8.2f ms %5.1f %%\n", s.identify, 100 * s.identify / sum);
  std::printf("  draw       %8.2f ms %5.1f %%\n", s.draw, 100 * s.draw / sum);
  std::printf("  read cards %8.2f ms %5.1f %%\n", s.read, 100 * s.read / sum);
  std::printf("  whole read %8.2f ms = %.2f x the trace alone\n", s.total, s.total / s.trace);
  // What tessaro-read does without --drawing (the best time of each step).
  const double undrawn = s.load + s.trace + s.identify + s.read;
  std::printf("  without drawing %8.2f ms = %.2f x the trace alone\n", undrawn, undrawn / s.trace);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const auto dir = std::filesystem::temp_directory_path();

  struct PageCase {
    int cards;
    double dpi;
  };
  for (const PageCase pc : {PageCase{4, 300}, PageCase{3, 300}, PageCase{4, 600}}) {
    const int cardsOnPage = pc.cards;
    std::vector<std::string> lines;
    for (int i = 0; i < cardsOnPage; ++i) lines.push_back(FullLine(i));
    punch::PageSpec page = punch::DeckPage(lines, pc.dpi);
    if (cardsOnPage == 3) {
      page.widthMm = 210;
      page.heightMm = 297;
    }
    for (size_t i = 0; i < page.cards.size(); ++i) {
      page.cards[i].rotationDeg = (i % 2 ? -0.7 : 0.9);
      if (cardsOnPage == 3) page.cards[i].centreXmm = 105;
      if (cardsOnPage == 3) page.cards[i].centreYmm = 10 + 82.55 / 2 + i * (82.55 + 10);
    }
    page.dust.count = 200;
    page.seed = 9;
    const std::string file = (dir / "tessaro-read-bench.bmp").string();
    punch::WriteFileBytes(file, punch::PunchPage(page));
    char name[128];
    std::snprintf(name, sizeof name, "%d cards, %.0f dpi, %.0f x %.0f mm page", cardsOnPage, pc.dpi,
                  page.widthMm, page.heightMm);
    Report(name, Measure(file, lines, runs));
    std::filesystem::remove(file);
  }
  std::vector<std::string> deck;
  {
    std::FILE* f = std::fopen(TESSARO_SOURCE_DIR "/data/samples/deck.txt", "r");
    char buf[256];
    while (f && std::fgets(buf, sizeof buf, f)) {
      std::string l(buf);
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      deck.push_back(l);
    }
    if (f) std::fclose(f);
  }
  Report("sample deck (3 cards, 150 dpi)",
         Measure(TESSARO_SOURCE_DIR "/data/samples/deck.bmp", deck, runs));

  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak resident size of this process: %ld KiB\n", ru.ru_maxrss);
  return 0;
}
