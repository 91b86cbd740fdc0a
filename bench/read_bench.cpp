// Whole-read benchmark: the read of a scan as tessaro-read does it without
// --drawing (load + check, trace, identify, read every card) against the
// trace alone of the same loaded scan, for a page of four fully punched
// cards with dust at 300 and 600 dpi (A4 width; four cards do not fit an A4
// height), three such cards on A4, and the bundled sample deck. Then the
// steps of the read, each step's best time and its share, and the drawing.
//
// Times are the processor time of this thread (on a shared machine a
// wall-clock run can lose its core to another program), best of the runs;
// the median is printed beside the best to show how repeatable they are.
// The trace alone and the read run in turns over the same file.
//
// Usage: read_bench [runs] [--case K] [--no-steps] [--file SCAN]
//   runs        runs of each measurement (default 5)
//   --case K    only case K (1..4, in the order above)
//   --file SCAN this scan instead of the cases (its text unknown: the cards
//               read are counted, not compared)
//   --no-steps  skip the steps and the drawing (what the profile wants:
//               `valgrind --tool=callgrind build/bin/read_bench 1 --case 1
//               --no-steps` counts TraceAlone and ReadWithoutDrawing apart)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/trace.h"
#include "base/heap_reuse.h"
#include "drawing/page_drawing.h"
#include "reading/code_table.h"
#include "reading/drawn_page.h"
#include "testsupport/identified_page.h"
#include "reading/pipeline.h"
#include "punch/punch.h"

using namespace tessaro;

namespace {

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

std::string FullLine(int seed) {
  const std::string& chars = punch::CodeTableCharacters();
  std::string line;
  for (int i = 0; i < 80; ++i) line.push_back(chars[(i * 7 + seed * 13) % chars.size()]);
  return line;
}

struct Figures {
  std::vector<double> runs;
  void Add(double ms) { runs.push_back(ms); }
  double Best() const { return *std::min_element(runs.begin(), runs.end()); }
  double Median() const {
    std::vector<double> s = runs;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

struct Outcome {
  int cards = 0, exact = 0;
};

Outcome ReadAll(ReadingPipeline& pipeline, const std::vector<std::string>& expected) {
  Outcome o;
  for (int32_t p = 1; p <= pipeline.Pieces().PieceCount(); ++p) {
    if (!pipeline.IsAcceptedCard(p)) continue;
    const CardReading c = pipeline.ReadCard(p);
    ++o.cards;
    for (const auto& e : expected) o.exact += c.text == e.substr(0, 72);
  }
  return o;
}

// The trace of a loaded scan into a fresh store.
[[gnu::noinline]] double TraceAlone(const Scan& scan) {
  const Trace quiet;
  PieceStore store(quiet);
  const double t0 = ThreadMs();
  store.ContourScan(scan);
  return ThreadMs() - t0;
}

// The source tree's code table, read once for the whole run as tessaro-read
// reads it (read-only, shared by every chain).
const std::shared_ptr<const CodeTableFile>& RunCodeTable() {
  static const auto table = std::make_shared<const CodeTableFile>(
      ReadCodeTableFile(std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex"));
  return table;
}

// A reading chain that prints nothing, with the run's code table.
struct QuietChain {
  const Trace quiet;
  ReadingPipeline pipeline{quiet};
  QuietChain() {
    pipeline.SetCodeTableName(std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex");
    pipeline.UseCodeTable(RunCodeTable());
  }
};

// What tessaro-read does with a file without --drawing.
[[gnu::noinline]] double ReadWithoutDrawing(const std::string& file,
                                            const std::vector<std::string>& expected,
                                            Outcome& outcome) {
  QuietChain chain;
  ReadingPipeline& pipeline = chain.pipeline;
  const double t0 = ThreadMs();
  pipeline.LoadScan([&](Scan& scan) { return scan.LoadScanFile(file) && scan.CheckScanHeader(); });
  if (pipeline.TraceAndIdentify()) outcome = ReadAll(pipeline, expected);
  return ThreadMs() - t0;
}

// The pieces as ReadScan keeps them for a drawing, drawn as tessaro-read's
// --drawing draws them.
[[gnu::noinline]] void FrontDrawing(const ReadingPipeline& pipeline, Identification found) {
  const ScanPage page = IdentifiedPage(pipeline, found);
  ColourCycle colours;
  const Raster drawing = PageDrawing(page, colours);
  if (drawing.Width() != page.width) std::abort();
}

struct Steps {
  Figures load, trace, identify, draw, read;
};

Steps MeasureSteps(const std::string& file, const std::vector<std::string>& expected, int runs) {
  Steps s;
  for (int r = 0; r < runs; ++r) {
    QuietChain chain;
    ReadingPipeline& pipeline = chain.pipeline;
    const double t0 = ThreadMs();
    pipeline.LoadScan([&](Scan& scan) { return scan.LoadScanFile(file) && scan.CheckScanHeader(); });
    const double t1 = ThreadMs();
    pipeline.TracePieces();
    const double t2 = ThreadMs();
    const Identification found = pipeline.IdentifyCards();
    const bool ok = static_cast<bool>(found);
    const double t3 = ThreadMs();
    if (ok) ReadAll(pipeline, expected);
    const double t4 = ThreadMs();
    // The drawing comes after the cards here, so that the steps above run
    // as in a read without it: the pieces taken from the pipeline as
    // ReadScan takes them, and the front's drawing of them.
    if (ok) FrontDrawing(pipeline, found);
    const double t5 = ThreadMs();
    s.load.Add(t1 - t0);
    s.trace.Add(t2 - t1);
    s.identify.Add(t3 - t2);
    s.read.Add(t4 - t3);
    s.draw.Add(t5 - t4);
  }
  return s;
}

void Measure(const char* name, const std::string& file, const std::vector<std::string>& expected,
             int runs, bool steps) {
  const Trace quiet;
  Scan scan(quiet);
  scan.LoadScanFile(file);
  scan.CheckScanHeader();
  Figures trace, read;
  Outcome outcome;
  for (int r = 0; r < runs; ++r) {
    trace.Add(TraceAlone(scan));
    read.Add(ReadWithoutDrawing(file, expected, outcome));
  }
  if (expected.empty())
    std::printf("%s: %d cards read\n", name, outcome.cards);
  else
    std::printf("%s: %d cards read, %d exactly\n", name, outcome.cards, outcome.exact);
  std::printf("  trace alone         %8.2f ms (median %8.2f)\n", trace.Best(), trace.Median());
  std::printf("  read, no drawing    %8.2f ms (median %8.2f) = %.2f x the trace alone\n",
              read.Best(), read.Median(), read.Best() / trace.Best());
  if (!steps) return;
  const Steps s = MeasureSteps(file, expected, runs);
  const double sum = s.load.Best() + s.trace.Best() + s.identify.Best() + s.read.Best();
  auto row = [&](const char* step, const Figures& f) {
    std::printf("  %-10s %8.2f ms %5.1f %%\n", step, f.Best(), 100 * f.Best() / sum);
  };
  std::printf("  steps of the read (best of each; share of their sum):\n");
  row("load+check", s.load);
  row("trace", s.trace);
  row("identify", s.identify);
  row("read cards", s.read);
  std::printf("  and the drawing (--drawing) %8.2f ms\n", s.draw.Best());
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedMemoryForReuse();  // as tessaro-read does
  RunCodeTable();             // read before any timing, as tessaro-read reads it before the scans
  int runs = 5, only = 0;
  bool steps = true;
  std::string scanFile;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--case") == 0 && a + 1 < argc) {
      only = std::atoi(argv[++a]);
    } else if (std::strcmp(argv[a], "--file") == 0 && a + 1 < argc) {
      scanFile = argv[++a];
    } else if (std::strcmp(argv[a], "--no-steps") == 0) {
      steps = false;
    } else {
      runs = std::max(1, std::atoi(argv[a]));
    }
  }
  if (!scanFile.empty()) {
    if (!std::filesystem::is_regular_file(scanFile)) {
      std::fprintf(stderr, "read_bench: %s is not a file\n", scanFile.c_str());
      return 1;
    }
    Measure(scanFile.c_str(), scanFile, {}, runs, steps);
    only = -1;  // no case besides it
  }
  const auto dir = std::filesystem::temp_directory_path();

  struct PageCase {
    int cards;
    double dpi;
  };
  int index = 0;
  for (const PageCase pc : {PageCase{4, 300}, PageCase{3, 300}, PageCase{4, 600}}) {
    if (++index != only && only != 0) continue;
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
    const std::string file =
        (dir / ("tessaro-read-bench-" + std::to_string(getpid()) + ".bmp")).string();
    punch::WriteFileBytes(file, punch::PunchPage(page));
    char name[128];
    std::snprintf(name, sizeof name, "%d cards, %.0f dpi, %.0f x %.0f mm page", cardsOnPage, pc.dpi,
                  page.widthMm, page.heightMm);
    Measure(name, file, lines, runs, steps);
    std::filesystem::remove(file);
  }
  if (only == 0 || only == 4) {
    std::vector<std::string> deck;
    std::FILE* f = std::fopen(TESSARO_SOURCE_DIR "/data/samples/deck.txt", "r");
    char buf[256];
    while (f && std::fgets(buf, sizeof buf, f)) {
      std::string l(buf);
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      deck.push_back(l);
    }
    if (f) std::fclose(f);
    Measure("sample deck (3 cards, 150 dpi)", TESSARO_SOURCE_DIR "/data/samples/deck.bmp", deck,
            runs, steps);
  }

  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak resident size of this process: %ld KiB\n", ru.ru_maxrss);
  return 0;
}
