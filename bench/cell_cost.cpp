// Prints what the cell decisions of one card cost against the contour trace
// of its scan, at 150, 300 and 600 dpi (a turned card with all characters),
// and what the plain pixel-by-pixel version of them costs.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "image/piece_store.h"
#include "reading/cell_decisions.h"
#include "testsupport/read_back.h"
#include "testsupport/reference_cells.h"

using namespace tessaro;
using namespace tessaro::testing;
using Clock = std::chrono::steady_clock;

// The processor time this thread has used, in milliseconds: on a shared
// machine a wall-clock batch can lose its core to another program.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

int main() {
  for (double dpi : {150.0, 300.0, 600.0}) {
    const auto path = std::filesystem::temp_directory_path() / "tessaro-cell-cost.bmp";
    punch::WriteFileBytes(path.string(), punch::PunchPage(OneCard(AllCharactersLine(), dpi, 1.5)));
    const Trace quiet;
    ReadingPipeline pipeline(quiet);
    pipeline.SetCodeTableName(CodeTablePath());
    pipeline.LoadScan([&](Scan& scan) {
      return scan.LoadScanFile(path.string()) && scan.CheckScanHeader();
    });
    pipeline.TraceAndIdentify();
    // Trace+identify: the best of five fresh reads of the same scan.
    double traceMs = 1e300;
    for (int r = 0; r < 5; ++r) {
      ReadingPipeline again(quiet);
      again.SetCodeTableName(CodeTablePath());
      again.LoadScan([&](Scan& scan) {
        return scan.LoadScanFile(path.string()) && scan.CheckScanHeader();
      });
      const double t0 = ThreadMs();
      again.TraceAndIdentify();
      traceMs = std::min(traceMs, ThreadMs() - t0);
    }
    for (int32_t p = 1; p <= pipeline.Pieces().PieceCount(); ++p)
      if (pipeline.IsAcceptedCard(p)) pipeline.ReadCard(p);
    // The best of several batches in processor time, the two versions taking
    // turns.
    const CardGrid grid = pipeline.LastGrid();
    const int batches = 15, runs = 4;
    int fastPunched = 0, plainPunched = 0;
    double cellMs = 1e300, plainMs = 1e300;
    for (int batch = 0; batch < batches; ++batch) {
      const double t2 = ThreadMs();
      for (int r = 0; r < runs; ++r)
        fastPunched =
            DecideCells(pipeline.GetScan(), grid.origin, grid.columnStep, grid.rowStep)
                .PunchedCount();
      const double t3 = ThreadMs();
      for (int r = 0; r < runs; ++r)
        plainPunched =
            ReferenceDecideCells(pipeline.GetScan(), grid.origin, grid.columnStep, grid.rowStep)
                .PunchedCount();
      const double t4 = ThreadMs();
      cellMs = std::min(cellMs, (t3 - t2) / runs);
      plainMs = std::min(plainMs, (t4 - t3) / runs);
    }
    std::printf(
        "%4.0f dpi: cell decisions %7.3f ms per card (%d punched), trace+identify %7.2f ms: %.1f "
        "%%\n",
        dpi, cellMs, fastPunched, traceMs, 100 * cellMs / traceMs);
    std::printf("          pixel by pixel %7.3f ms per card: %.1f %%%s\n", plainMs,
                100 * plainMs / traceMs,
                plainPunched == fastPunched ? "" : " (DIFFERENT DECISIONS)");
    std::filesystem::remove(path);
  }
}
