// Contour trace benchmark: an A4 page with four punched cards and dust at
// 300 and 600 dpi, traced by ContourScan; prints the time (best and median
// of several runs), the memory of the store and the peak resident size of
// a process that only loads and traces the page. With OpenCV present, the
// same page is also traced by cv::findContours (RETR_LIST,
// CHAIN_APPROX_NONE) for comparison.
//
// Usage: trace_bench [runs]          (default 7 runs per measurement)
//        trace_bench --trace <file>  (internal: trace one BMP and report)
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "image/piece_store.h"
#include "image/scan.h"
#include "punch/punch.h"
#include "words/trace_words.h"

#ifdef TESSARO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of this thread in milliseconds: on a shared machine the
// wall clock also counts the time spent waiting for a core.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Timing {
  double best = 0.0;    // processor time, best run
  double median = 0.0;  // processor time, median run
  double wallBest = 0.0;
};

template <typename F>
Timing Measure(int runs, F&& work) {
  std::vector<double> cpu, wall;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    work();
    cpu.push_back(ThreadCpuMs() - c0);
    wall.push_back(Ms(Clock::now() - t0));
  }
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  return {cpu.front(), cpu[cpu.size() / 2], wall.front()};
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

tessaro::punch::PageSpec FourCardPage(double dpi) {
  // Four cards do not fit an A4 page side by side (together they cover 99 %
  // of it), so they overlap a little, each slightly turned, as on a crowded
  // scanner glass.
  tessaro::punch::PageSpec page;
  page.widthMm = 210.0;
  page.heightMm = 297.0;
  page.dpi = dpi;
  const char* texts[4] = {
      "      PROGRAM BENCH: TRACE EVERY OUTLINE OF FOUR CARDS ON ONE PAGE 0123456789",
      "C     THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 ABCDEFGHIJKLMNOP",
      "      DO 10 I = 1, 100, 2 ; X(I) = Y(I) * 3.14159 + Z(I) / 2.71828 - 42.0E0",
      "   10 CONTINUE   QRSTUVWXYZ 9876543210 (+-*/=$,.) HOLES IN EVERY COLUMN HERE",
  };
  const double centresY[4] = {44.0, 114.0, 184.0, 254.0};
  const double turns[4] = {0.6, -0.4, 1.1, -0.8};
  for (int i = 0; i < 4; ++i) {
    tessaro::punch::CardSpec card;
    card.text = texts[i];
    card.centreXmm = 105.0 + (i % 2 == 0 ? -3.0 : 3.0);
    card.centreYmm = centresY[i];
    card.rotationDeg = turns[i];
    page.cards.push_back(card);
  }
  page.dust.count = 300;
  page.seed = 11;
  return page;
}

struct TraceFigures {
  int32_t width = 0, height = 0;
  int32_t nodes = 0, pieces = 0;
  size_t storeBytes = 0;
  Timing time;
  std::string passLines;
};

TraceFigures TraceScan(const std::vector<uint8_t>& bytes, int runs) {
  tessaro::NullConsole quiet;
  tessaro::BufferConsole logLines;
  tessaro::RunLog log(logLines);  // no file: lines go to the buffer only
  tessaro::ConsoleTrace trace(quiet, log);
  tessaro::Scan scan(trace);
  scan.LoadScanBytes(bytes);
  if (!scan.CheckScanHeader()) {
    std::fprintf(stderr, "page is not a proper picture\n");
    std::exit(1);
  }
  tessaro::PieceStore store(trace);
  TraceFigures f;
  f.time = Measure(runs, [&] { store.ContourScan(scan); });
  f.width = scan.ScanWidth;
  f.height = scan.ScanHeight;
  f.nodes = store.NodeCount;
  f.pieces = store.PieceCount();
  f.storeBytes = store.Nodes.capacity() * sizeof(tessaro::ContourNode) +
                 store.Pieces.capacity() * sizeof(int32_t);
  const auto& lines = logLines.Lines();
  if (lines.size() >= 2) f.passLines = lines[lines.size() - 2] + ", " + lines.back();
  return f;
}

#ifdef TESSARO_HAVE_OPENCV
// The page as an 8-bit image, white cards 255 on black 0.
cv::Mat ToMat(const std::vector<uint8_t>& bytes) {
  const tessaro::Trace quiet;
  tessaro::Scan scan(quiet);
  scan.LoadScanBytes(bytes);
  scan.CheckScanHeader();
  cv::Mat m(scan.ScanHeight, scan.ScanWidth, CV_8UC1);
  for (int32_t y = 0; y < scan.ScanHeight; ++y) {
    uint8_t* out = m.ptr<uint8_t>(y);
    for (int32_t x = 0; x < scan.ScanWidth; ++x) out[x] = scan.PixelIsBlack(x, y) ? 0 : 255;
  }
  return m;
}
#endif

// Child mode: load one BMP file, trace it once, report the peak resident
// size of this process (scan bytes + trace), which nothing else inflates.
int TraceOnly(const char* path) {
  const tessaro::Trace quiet;
  tessaro::Scan scan(quiet);
  const long before = PeakRssKb();
  if (!scan.LoadScanFile(path) || !scan.CheckScanHeader()) return 1;
  const long loaded = PeakRssKb();
  tessaro::PieceStore store(quiet);
  store.ContourScan(scan);
  const long traced = PeakRssKb();
  std::printf(
      "    peak resident size: %ld KiB at start, %ld KiB with the scan loaded, %ld KiB after "
      "ContourScan\n",
      before, loaded, traced);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--trace") return TraceOnly(argv[2]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const auto dir = std::filesystem::temp_directory_path();

  double ours[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const double dpi = k == 0 ? 300.0 : 600.0;
    const auto t0 = Clock::now();
    const std::vector<uint8_t> bytes = tessaro::punch::PunchPage(FourCardPage(dpi));
    const double makeMs = Ms(Clock::now() - t0);
    const TraceFigures f = TraceScan(bytes, runs);
    ours[k] = f.time.best;
    std::printf("%.0f dpi page %d x %d (%zu bytes, made in %.0f ms): %d nodes, %d pieces\n", dpi,
                f.width, f.height, bytes.size(), makeMs, f.nodes, f.pieces);
    std::printf(
        "  ContourScan: processor time best %.2f ms, median %.2f ms of %d runs; wall best %.2f "
        "ms\n",
        f.time.best, f.time.median, runs, f.time.wallBest);
    std::printf("  (last run's log: %s)\n", f.passLines.c_str());
    std::printf("  store after the trace: %.2f MiB (Nodes + Pieces)\n", f.storeBytes / 1048576.0);

    const std::string path =
        (dir / ("tessaro_trace_bench_" + std::to_string(static_cast<int>(dpi)) + ".bmp")).string();
    tessaro::punch::WriteFileBytes(path, bytes);
    const std::string command = std::string("\"") + argv[0] + "\" --trace \"" + path + "\"";
    std::fflush(stdout);
    if (std::system(command.c_str()) != 0) std::printf("  (trace-only child failed)\n");
    std::filesystem::remove(path);

#ifdef TESSARO_HAVE_OPENCV
    const cv::Mat image = ToMat(bytes);
    size_t contours = 0, points = 0;
    std::vector<cv::Mat> inputs;
    for (int r = 0; r < runs; ++r) inputs.push_back(image.clone());
    int next = 0;
    const Timing cvTime = Measure(runs, [&] {
      std::vector<std::vector<cv::Point>> found;
      cv::findContours(inputs[next++], found, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
      contours = found.size();
      points = 0;
      for (const auto& c : found) points += c.size();
    });
    std::printf(
        "  cv::findContours (OpenCV %s): processor time best %.2f ms, median %.2f ms; wall best "
        "%.2f ms; "
        "%zu contours, %zu points\n",
        CV_VERSION, cvTime.best, cvTime.median, cvTime.wallBest, contours, points);
    std::printf("  ContourScan / findContours (best times): %.2f\n", f.time.best / cvTime.best);
#else
    std::printf("  (built without OpenCV: no comparison)\n");
#endif
  }
  std::printf("600 dpi / 300 dpi ContourScan time (best): %.2f\n", ours[1] / ours[0]);
  return 0;
}
