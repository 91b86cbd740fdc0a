// Import benchmark and render table.
//
// 1. An A4 page at 300 and at 600 dpi with three fully punched cards, grey
//    with blur and noise, as PNG and as JPEG: the best processor time (of
//    the thread; the figures stand on a busy machine too) of the decode
//    alone against the whole read (the import with its decode, check, trace
//    and identify, read every card), their ratio, and the tessaro-read
//    program on the file: its processor time and its peak memory over its
//    own (its peak on a tiny picture) against the decoded grey picture's
//    size; the goals (read at most 1.5 times the decode, peak memory at most
//    3 times the grey picture) met or not; at 300 dpi also the page as a
//    proper 1-bit BMP. The decode alone and the read are timed on memory
//    the allocator keeps from a run before, not on fresh pages: a fresh
//    page costs its first touch, a cost that varies with the machine's load
//    (a fresh 35 MB block doubled the 600 dpi decode's figure) and that the
//    program pays once, whatever it does with the picture.
// 2. Every render kind the card punch makes, at 150 and 300 dpi, and three
//    pictures without a card, read through the import as tessaro-read does:
//    what the import did and what came out.
//
// 3. Every scene (testsupport/scenes.h) at 150 dpi: the import's time
//    against the decode's, the threshold candidate chosen, the resolution and
//    its source, and the columns read wrong. With a folder, the scene
//    pictures are kept there.
//
// Usage: import_bench [runs [scene-folder]]   (default 3 runs)
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/trace.h"
#include "bench/program_run.h"
#include "cli/read_front.h"
#include "drawing/page_drawing.h"
#include "reading/drawn_page.h"
#include "reading/import/card_seeking.h"
#include "reading/import/import.h"
#include "reading/pipeline.h"
#include "reading/read_scan.h"
#include "testsupport/identified_page.h"
#include "testsupport/import_fixture.h"
#include "testsupport/no_card_pictures.h"
#include "punch/deck.h"
#include "punch/punch.h"
#include "testsupport/scenes.h"

using namespace tessaro;

namespace {

// The calling thread's processor time: the figures stand on a busy machine.
struct Clock {
  using duration = std::chrono::nanoseconds;
  struct time_point {
    std::chrono::nanoseconds t;
    duration operator-(const time_point& o) const { return t - o.t; }
  };
  static time_point now() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return {std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)};
  }
};
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const std::string kTable = std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex";

std::string FullLine(int seed) {
  const std::string& chars = punch::CodeTableCharacters();
  std::string line;
  for (int i = 0; i < 72; ++i) line.push_back(chars[(i * 7 + seed * 13) % chars.size()]);
  return line;
}

struct Times {
  double decode = 1e300, import = 1e300;
  double check = 1e300, trace = 1e300, draw = 1e300, read = 1e300;
  int exact = 0;
  // What tessaro-read does with the file: the import (its decode included),
  // then check, trace, identify and read; the drawing is made only on request.
  double Read() const { return import + check + trace + read; }
};

void Keep(double& best, double v) { best = std::min(best, v); }

// The rest of the read on a scan that load puts into the pipeline's scan
// (file bytes, or the import's bitmap), as the pipeline does it.
template <typename Load>
void ReadRest(Load load, const std::vector<std::string>& expected, Times& t) {
  const Trace quiet;
  ReadingPipeline pipeline(quiet);
  pipeline.SetCodeTableName(kTable);
  const auto t0 = Clock::now();
  pipeline.LoadScan([&](Scan& scan) {
    load(scan);
    return scan.CheckScanHeader();
  });
  const auto t1 = Clock::now();
  const Identification found = pipeline.TraceAndIdentify();
  const bool ok = static_cast<bool>(found);
  const auto t2 = Clock::now();
  int exact = 0;
  for (int32_t p = 1; ok && p <= pipeline.Pieces().PieceCount(); ++p) {
    if (!pipeline.IsAcceptedCard(p)) continue;
    const CardReading r = pipeline.ReadCard(p);
    if (std::find(expected.begin(), expected.end(), r.text) != expected.end()) ++exact;
  }
  const auto t3 = Clock::now();
  if (ok) {
    // The front's drawing of the pieces ReadScan keeps.
    const ScanPage page = IdentifiedPage(pipeline, found);
    ColourCycle colours;
    const Raster drawing = PageDrawing(page, colours);
    if (drawing.Width() != page.width) std::abort();
  }
  const auto t4 = Clock::now();
  Keep(t.check, Ms(t1 - t0));
  Keep(t.trace, Ms(t2 - t1));
  Keep(t.read, Ms(t3 - t2));
  Keep(t.draw, Ms(t4 - t3));
  t.exact = exact;
}

Times MeasureImport(const std::vector<uint8_t>& file, const std::vector<std::string>& expected,
                    int runs) {
  Times t;
  // A first run, not counted, leaves the blocks of both with the allocator.
  for (int r = -1; r < runs; ++r) {
    const auto t0 = Clock::now();
    (void)import::DecodeGrey(file);
    const auto t1 = Clock::now();
    import::ImportedPicture imported = import::ImportPicture(file, {});
    const auto t2 = Clock::now();
    const double ppm = imported.PixelsPerMetre();
    if (r < 0) {
      Times warm;
      ReadRest([&](Scan& scan) { scan.LoadBitmap(std::move(imported.pixels), ppm); }, expected,
               warm);
      continue;
    }
    Keep(t.decode, Ms(t1 - t0));
    Keep(t.import, Ms(t2 - t1));
    ReadRest([&](Scan& scan) { scan.LoadBitmap(std::move(imported.pixels), ppm); }, expected, t);
  }
  return t;
}

// The goals of a page read by tessaro-read, met or not.
constexpr double kReadGoal = 1.5, kMemoryGoal = 3.0;
void PrintGoals(const char* name, double dpi, const Times& t, double memory) {
  const double ratio = t.Read() / t.decode;
  std::printf(
      "%-24s goal %s %.0f dpi: read/decode %.3f <= %.1f %s; peak memory %.2fx <= %.1fx %s\n", "",
      name, dpi, ratio, kReadGoal, ratio <= kReadGoal ? "met" : "NOT MET", memory, kMemoryGoal,
      memory <= kMemoryGoal ? "met" : "NOT MET");
}

void PrintTimes(const char* name, size_t bytes, const Times& t, size_t cards) {
  std::printf(
      "%-24s %9zu bytes  decode %7.1f ms  read %7.1f ms (import %7.1f, check %4.1f, "
      "trace+identify %6.1f, read %6.1f)  read/decode %.2f  exact %d/%zu  (drawing %.1f ms, "
      "only on request)\n",
      name, bytes, t.decode, t.Read(), t.import, t.check, t.trace, t.read, t.Read() / t.decode,
      t.exact, cards, t.draw);
}

// tessaro-read on one file.
bench::ProgramRun RunReader(bench::ProgramRunner& runner, const std::string& file) {
  return runner.Run(std::string(TESSARO_BINARY_DIR) + "/bin/tessaro-read",
                    {"--code-table", kTable, file});
}

// --- the render table ---

class Collect final : public ScanReport {
 public:
  void Card(const CardReading& reading, const ScanImport* import) override {
    cards.push_back(reading);
    if (import) last = *import;
  }
  void Failure(const std::string& message, ScanFailure, const ScanImport* import) override {
    failure = message;
    if (import) last = *import;
  }
  std::vector<CardReading> cards;
  std::string failure;
  std::optional<ScanImport> last;
};

struct Kind {
  const char* name;
  punch::PictureFormat format;
  bool grey, colour, backlit, whiteGround, front;
  std::optional<int32_t> fileDpi;
};

}  // namespace

int main(int argc, char** argv) {
  bench::ProgramRunner runner;  // first, while this process is small
  // Freed blocks, large ones too, stay with the allocator (see 1. above).
  ::mallopt(M_MMAP_MAX, 0);
  ::mallopt(M_TRIM_THRESHOLD, -1);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tessaro-import-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  // 1. A4 at 300 and 600 dpi, three cards.
  const std::vector<std::string> lines = {FullLine(1), FullLine(2), FullLine(3)};
  const std::string small = (dir / "small.png").string();
  {
    punch::PictureSpec spec;
    spec.format = punch::PictureFormat::Png;
    spec.look.grey = true;
    punch::WriteFileBytes(small, punch::EncodePicture(
                                     punch::RenderCoverage(punch::DeckPage({lines[0]}, 50.0)), spec));
  }
  const bench::ProgramRun base = RunReader(runner, small);
  std::printf("tessaro-read on one card at 50 dpi: peak memory %.1f MB (the program's own)\n",
              base.peakMb);
  for (double dpi : {300.0, 600.0}) {
    punch::PageSpec page =
        punch::LayOutDeck(lines, {0.7, -0.4, 0.2}, false, dpi, punch::PageSizeMm{210.0, 297.0});
    const punch::CoverageImage coverage = punch::RenderCoverage(page);
    const double greyMb = static_cast<double>(coverage.width) * coverage.height / (1024.0 * 1024.0);
    std::printf("\nA4 page at %.0f dpi, %d x %d pixels (%.1f MB of grey), %zu cards, best of %d runs\n",
                dpi, coverage.width, coverage.height, greyMb, lines.size(), runs);
    punch::PictureSpec spec;
    spec.look.grey = true;
    spec.look.blurPx = 0.8 * dpi / 300.0;
    spec.look.noise = 6.0;
    for (punch::PictureFormat format : {punch::PictureFormat::Png, punch::PictureFormat::Jpeg}) {
      spec.format = format;
      const bool png = format == punch::PictureFormat::Png;
      const std::vector<uint8_t> file = punch::EncodePicture(coverage, spec);
      const Times times = MeasureImport(file, lines, runs);
      PrintTimes(png ? "grey PNG" : "grey JPEG (quality 85)", file.size(), times, lines.size());
      const std::string path = (dir / (png ? "page.png" : "page.jpg")).string();
      punch::WriteFileBytes(path, file);
      bench::ProgramRun best;
      best.cpuSeconds = 1e300;
      for (int r = 0; r < runs; ++r) {
        const bench::ProgramRun run = RunReader(runner, path);
        if (run.cpuSeconds < best.cpuSeconds) best = run;
      }
      std::printf(
          "%-24s tessaro-read: %.3f s of processor time, status %d, peak memory %.1f MB, "
          "%.1f MB over the program's own = %.2fx the grey picture\n",
          "", best.cpuSeconds, best.status, best.peakMb, best.peakMb - base.peakMb,
          (best.peakMb - base.peakMb) / greyMb);
      PrintGoals(png ? "PNG" : "JPEG", dpi, times, (best.peakMb - base.peakMb) / greyMb);
    }
    if (dpi == 300.0) {
      const std::vector<uint8_t> bmp = punch::EncodeBmp(coverage);
      Times t;
      for (int r = 0; r < runs; ++r) {
        const auto t0 = Clock::now();
        const bool proper = import::IsProperScan(bmp);
        Keep(t.import, Ms(Clock::now() - t0));
        if (proper) ReadRest([&](Scan& scan) { scan.LoadScanBytes(bmp); }, lines, t);
      }
      std::printf(
          "%-24s %9zu bytes  proper-scan sniff %5.1f ms  read %7.1f ms (check %4.1f, "
          "trace+identify %6.1f, read %6.1f)  exact %d/%zu\n",
          "proper 1-bit BMP", bmp.size(), t.import, t.Read(), t.check, t.trace, t.read, t.exact,
          lines.size());
    }
  }

  // 2. The render table.
  const Kind kinds[] = {
      {"grey PNG", punch::PictureFormat::Png, true, false, false, false, false, {}},
      {"colour PNG", punch::PictureFormat::Png, false, true, false, false, false, {}},
      {"grey JPEG", punch::PictureFormat::Jpeg, true, false, false, false, false, {}},
      {"backlit PNG", punch::PictureFormat::Png, true, false, true, false, false, {}},
      {"backlit JPEG", punch::PictureFormat::Jpeg, true, false, true, false, false, {}},
      {"white ground PNG", punch::PictureFormat::Png, true, false, false, true, false, {}},
      {"front side PNG", punch::PictureFormat::Png, true, false, false, false, true, {}},
      {"72 dpi stated PNG", punch::PictureFormat::Png, true, false, false, false, false, 72},
      {"no resolution PNG", punch::PictureFormat::Png, true, false, false, false, false, 0},
      {"no resolution JPEG", punch::PictureFormat::Jpeg, true, false, false, false, false, 0},
      {"1-bit G4 TIFF", punch::PictureFormat::Tiff, false, false, false, false, false, {}},
      {"8-bit grey BMP", punch::PictureFormat::Bmp, true, false, false, false, false, {}},
      {"proper 1-bit BMP", punch::PictureFormat::Bmp, false, false, false, false, false, {}},
  };
  std::printf("\n%-20s %4s %6s %9s %8s %9s %-10s %8s %-9s %s\n", "render", "dpi", "format",
              "threshold", "inverted", "found dpi", "source", "mirrored", "ms", "result");
  const std::string text = FullLine(4);
  auto readAndPrint = [&](const char* name, double dpi, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir / "render").string();
    punch::WriteFileBytes(path, bytes);
    const Trace quiet;
    ScanReadOptions options;
    options.codeTable = kTable;
    Collect collect;
    const auto t0 = Clock::now();
    ReportResult(ReadScan(path, options, quiet), collect);
    const double ms = Ms(Clock::now() - t0);
    std::string result;
    if (!collect.failure.empty()) {
      result = collect.failure;
    } else if (collect.cards.size() == 1 && collect.cards[0].text == text) {
      result = "exact";
    } else {
      result = std::to_string(collect.cards.size()) + " card(s), text differs";
    }
    if (collect.last && collect.last->converted) {
      const import::ImportReport& r = collect.last->report;
      std::printf("%-20s %4.0f %6s %9d %8s %9.1f %-10s %8s %-9.0f %s\n", name, dpi,
                  r.format.c_str(), r.threshold, r.inverted ? "yes" : "no", r.resolution * 25.4,
                  import::SourceName(r.source), collect.last->mirrored ? "yes" : "no", ms,
                  result.c_str());
    } else {
      std::printf("%-20s %4.0f %6s %9s %8s %9s %-10s %8s %-9.0f %s\n", name, dpi, "BMP", "-", "-",
                  "-", "as it is", "no", ms, result.c_str());
    }
  };
  for (double dpi : {150.0, 300.0}) {
    const punch::CoverageImage back = punch::RenderCoverage(punch::DeckPage({text}, dpi));
    punch::PageSpec frontPage = punch::DeckPage({text}, dpi);
    frontPage.cards[0].front = true;
    const punch::CoverageImage front = punch::RenderCoverage(frontPage);
    for (const Kind& k : kinds) {
      punch::PictureSpec s;
      s.format = k.format;
      s.look.grey = k.grey;
      s.look.colour = k.colour;
      s.look.backlit = k.backlit;
      s.look.whiteGround = k.whiteGround;
      if (k.grey || k.colour) {
        s.look.blurPx = 0.8;
        s.look.noise = 6.0;
      }
      s.fileDpi = k.fileDpi;
      readAndPrint(k.name, dpi, punch::EncodePicture(k.front ? front : back, s));
    }
  }
  // Pictures without a card (grey PNG, 150 dpi stated).
  punch::PictureSpec greyPng;
  greyPng.format = punch::PictureFormat::Png;
  greyPng.look.grey = true;
  readAndPrint(
      "bar chart", 150,
      punch::EncodePicture(testing::HandMadeCoverage(1600, 1100, 150.0, &testing::Chart), greyPng));
  readAndPrint("all-white page", 150,
               punch::EncodePicture(
                   testing::HandMadeCoverage(1240, 1754, 150.0, &testing::AllWhite), greyPng));
  readAndPrint(
      "random noise", 150,
      punch::EncodePicture(testing::HandMadeCoverage(900, 700, 150.0, &testing::Noise), greyPng));

  // 3. The scenes.
  const std::filesystem::path sceneDir = argc > 2 ? std::filesystem::path(argv[2]) : dir;
  std::filesystem::create_directories(sceneDir);
  std::printf("\n%-20s %6s %-10s %9s %-10s %6s %9s %9s %s\n", "scene", "pages", "candidate",
              "threshold", "source", "dpi", "import ms", "decode ms", "columns wrong");
  for (const testing::SceneKind& kind : testing::SceneKinds()) {
    std::vector<std::string> texts;
    for (int p = 0; p < kind.pages; ++p) texts.push_back(FullLine(5 + p));
    const std::string path = (sceneDir / kind.name).string();
    testing::WriteScene(kind.name, path, texts, 150.0);
    const std::vector<uint8_t> bytes = [&] {
      const Trace quiet;
      Scan scan(quiet);
      scan.LoadScanFile(path);
      return scan.FileBytes();
    }();
    double decodeMs = 1e300, importMs = 1e300;
    import::ImportedPicture imported;
    for (int r = 0; r < runs; ++r) {
      const auto t0 = Clock::now();
      (void)import::DecodeGrey(bytes);
      const auto t1 = Clock::now();
      imported = import::ImportPicture(bytes, {});
      const auto t2 = Clock::now();
      Keep(decodeMs, Ms(t1 - t0));
      Keep(importMs, Ms(t2 - t1));
    }
    const Trace quiet;
    ScanReadOptions options;
    options.codeTable = kTable;
    Collect collect;
    ReportResult(ReadScan(path, options, quiet), collect);
    std::string wrong;
    for (size_t c = 0; c < texts.size(); ++c) {
      int n = 72;
      if (c < collect.cards.size() && collect.cards[c].text.size() == 72) {
        n = 0;
        for (size_t i = 0; i < 72; ++i) n += collect.cards[c].text[i] != texts[c][i];
      }
      wrong += (c ? "," : "") + std::to_string(n);
    }
    if (!collect.failure.empty()) wrong += " (" + collect.failure + ")";
    const import::ImportReport& r = imported.report;
    std::printf("%-20s %6d %-10s %9d %-10s %6.1f %9.1f %9.1f %s\n", kind.name, kind.pages,
                r.candidate.c_str(), r.threshold, import::SourceName(r.source), r.resolution * 25.4,
                importMs, decodeMs, wrong.c_str());
  }
  std::filesystem::remove_all(dir);
  return 0;
}
