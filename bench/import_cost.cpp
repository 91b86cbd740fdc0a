// The cost of one picture file: its decode alone, or its whole read as
// import_bench times it (the import with its decode, check, trace and
// identify, read every card), in the thread's processor time, best of the
// runs. Made to be run under a profiler too: under
// `valgrind --tool=callgrind` one run of each gives instruction counts that
// do not depend on the machine's load.
//
// Memory is kept by the allocator between runs (as import_bench does), so
// that a run after the first pays for no fresh pages: the decode alone and
// the read's decode are measured the same way.
//
// Usage: import_cost FILE decode|read [runs]   (default 1 run)
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/trace.h"
#include "reading/import/import.h"
#include "reading/pipeline.h"

using namespace tessaro;

namespace {

double ThreadMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// The read after the import, as the pipeline does it; the number of cards read.
int ReadRest(import::ImportedPicture imported, const std::string& table) {
  const Trace quiet;
  ReadingPipeline pipeline(quiet);
  pipeline.SetCodeTableName(table);
  const double ppm = imported.PixelsPerMetre();
  pipeline.LoadScan([&](Scan& scan) {
    scan.LoadBitmap(std::move(imported.pixels), ppm);
    return scan.CheckScanHeader();
  });
  int cards = 0;
  if (pipeline.TraceAndIdentify()) {
    for (int32_t p = 1; p <= pipeline.Pieces().PieceCount(); ++p) {
      if (!pipeline.IsAcceptedCard(p)) continue;
      (void)pipeline.ReadCard(p);
      ++cards;
    }
  }
  return cards;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::string(argv[2]) != "decode" && std::string(argv[2]) != "read")) {
    std::fprintf(stderr, "usage: import_cost FILE decode|read [runs]\n");
    return 2;
  }
  const bool decodeOnly = std::string(argv[2]) == "decode";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  // Freed memory stays with the allocator, large blocks too.
  ::mallopt(M_MMAP_MAX, 0);
  ::mallopt(M_TRIM_THRESHOLD, -1);
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "import_cost: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string table = std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex";
  double best = 1e300;
  int cards = 0;
  for (int r = 0; r < runs; ++r) {
    const double t0 = ThreadMs();
    if (decodeOnly) {
      (void)import::DecodeGrey(bytes);
    } else {
      cards = ReadRest(import::ImportPicture(bytes, {}), table);
    }
    best = std::min(best, ThreadMs() - t0);
  }
  std::printf("%s %s: %.2f ms (best of %d)", argv[1], decodeOnly ? "decode" : "read", best, runs);
  if (!decodeOnly) std::printf(", %d cards", cards);
  std::printf("\n");
  return 0;
}
