// Prints what the cell decisions of one card cost against the contour trace
// of its scan, at 150, 300 and 600 dpi (a turned card with all characters).
#include <chrono>
#include <cstdio>

#include "image/piece_store.h"
#include "reading/cell_decisions.h"
#include "testsupport/read_back.h"

using namespace tessaro;
using namespace tessaro::testing;
using Clock = std::chrono::steady_clock;

int main() {
  for (double dpi : {150.0, 300.0, 600.0}) {
    const auto path = std::filesystem::temp_directory_path() / "tessaro-cell-cost.bmp";
    punch::WriteFileBytes(path.string(), punch::PunchPage(OneCard(AllCharactersLine(), dpi, 1.5)));
    NullConsole quiet;
    RunLog log(quiet, [] { return 0; });
    RasterPicture picture;
    ReadingPipeline pipeline(quiet, log, picture);
    pipeline.SetCodeTableName(CodeTablePath());
    pipeline.scan.LoadScanFile(path.string());
    pipeline.scan.CheckScanHeader();
    const auto t0 = Clock::now();
    pipeline.TraceAndIdentify();
    const auto t1 = Clock::now();
    for (int32_t p = 1; p <= pipeline.store.PieceCount(); ++p)
      if (pipeline.IsAcceptedCard(p)) pipeline.ReadCard(p);
    const int runs = 20;
    int punched = 0;
    const auto t2 = Clock::now();
    for (int r = 0; r < runs; ++r)
      punched +=
          DecideCells(pipeline.scan, pipeline.GridOrigin, pipeline.ColumnStep, pipeline.RowStep)
              .PunchedCount();
    const auto t3 = Clock::now();
    const double traceMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double cellMs = std::chrono::duration<double, std::milli>(t3 - t2).count() / runs;
    std::printf(
        "%4.0f dpi: cell decisions %7.3f ms per card (%d punched), trace+identify %7.2f ms: %.1f "
        "%%\n",
        dpi, cellMs, punched / runs, traceMs, 100 * cellMs / traceMs);
    std::filesystem::remove(path);
  }
}
