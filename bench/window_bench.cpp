// Window benchmark: the window's Open and Process of scans, off-screen, as a
// person would run them (the real Qt window and form, the dialog scripted),
// against the contour trace alone of the same scan; then Read all cards and
// each card of the list chosen in turn (its grid and doubt frames shown over
// the picture). Prints the best time of each over the runs, the ratio of Open
// and Process to the trace, the longest stretch the window's thread was busy
// meanwhile (Open reads off it; Read all and a choice run on it), and the peak
// resident size of the process (run one scan per process to see its own,
// e.g. with /usr/bin/time -v).
//
// Run it in a directory that holds the code table (ibmkaart.tex, as the
// window itself): without it no card is read and listed.
// Usage: window_bench [runs] SCAN...
//        window_bench --decode [runs] SCAN...
// (--decode: only the file's decode for showing against the reader's grey
// decode of the same file, the CPU time of the thread each ran on, the best
// over the runs.)
// Pages as the read benchmark uses them, made with the card punch:
//   tessaro-punch --dpi 300 --page 210x297 --dust 200 page300.bmp < four-lines.txt
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_list_panel.h"
#include "platform/qt/qt_main_window.h"
#include "reading/import/import.h"
#include "reading/import/opened_picture.h"
#include "reading/pipeline.h"
#include "reading/scan_source.h"
#include "testsupport/scripted_dialogs.h"
#include "window/form.h"

using namespace tessaro;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The contour trace of the scan the reader traces: a picture that is no
// proper scan is imported first, as Open imports it (not timed).
double TraceAlone(const std::string& file) {
  const Trace quiet;
  Scan scan(quiet);
  ScanSource source(quiet, ScanSourceOptions{});
  source.Open(file, scan);
  PieceStore store(quiet);
  const auto t0 = Clock::now();
  store.ContourScan(scan);
  return Ms(Clock::now() - t0);
}

double ThreadCpuMs(const std::function<void()>& body) {
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  body();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  return (static_cast<double>(t1.tv_sec - t0.tv_sec) * 1e9 +
          static_cast<double>(t1.tv_nsec - t0.tv_nsec)) / 1e6;
}

// The decode for showing and the reader's grey decode of one file.
void TimeDecodes(const std::string& file, int runs) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  double shown = 1e300, grey = 1e300;
  for (int r = 0; r < runs; ++r) {
    shown = std::min(shown, ThreadCpuMs([&] { (void)import::DecodeOpenedPicture(file); }));
    grey = std::min(grey, ThreadCpuMs([&] { (void)import::DecodeGrey(bytes); }));
  }
  std::printf("%s:\n", file.c_str());
  std::printf("  decode for showing %8.2f ms CPU (the file read included)\n", shown);
  std::printf("  reader's grey decode %6.2f ms CPU\n", grey);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  int runs = 3;
  const bool decodes = argc > 1 && std::string(argv[1]) == "--decode";
  if (decodes) ++first;
  if (argc > first && std::atoi(argv[first]) > 0) {
    runs = std::atoi(argv[first]);
    ++first;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: window_bench [--decode] [runs] SCAN...\n");
    return 2;
  }
  if (decodes) {
    for (int i = first; i < argc; ++i) TimeDecodes(argv[i], runs);
    return 0;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qt::QtApplication app(argc, argv);
  NullConsole quiet;
  ui::ScriptedDialogs dialogs;
  app.SetDialogs(&dialogs);
  for (int i = first; i < argc; ++i) {
    const std::string file = argv[i];
    double openStall = 1e300;
    double open = 1e300, process = 1e300, trace = 1e300, stall = 1e300;
    double readAll = 1e300, choice = 1e300, toScan = 1e300, toFile = 1e300;
    std::string readAllStatus;
    size_t cards = 0;
    std::string status;
    for (int r = 0; r < runs; ++r) {
      qt::QtMainWindow window(app);
      TForm1 form(app, window, quiet, [] { return 0; });
      window.Show();
      QApplication::processEvents();
      // The window thread's longest stretch without handling an event: a
      // timer on it ticks every millisecond; a gap between ticks is time the
      // window could neither repaint nor take a key (Esc).
      double longest = 0.0;
      Clock::time_point last = Clock::now();
      QTimer tick;
      tick.setInterval(1);
      QObject::connect(&tick, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, Ms(now - last));
        last = now;
      });
      tick.start();
      dialogs.Open().QueueConfirm(file);
      const auto t0 = Clock::now();
      last = t0;
      form.Open1.Click();
      // The read runs on the worker; its end comes back as an event.
      while (form.CommandRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      QApplication::processEvents();  // the scan painted
      const auto t1 = Clock::now();
      // While the read ran off it (the scheduler's share of a loaded machine
      // shows here too), and from its end on.
      const double openLongest = std::max(longest, Ms(t1 - last));
      longest = 0.0;
      last = t1;
      form.Process1.Click();
      while (form.CommandRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      QApplication::processEvents();  // the drawing painted
      const auto t2 = Clock::now();
      longest = std::max(longest, Ms(t2 - last));
      // Read all shows the first card; then each line chosen shows its card.
      form.ReadAll1.Click();
      QApplication::processEvents();
      const auto t3 = Clock::now();
      readAllStatus = form.Edit1.Text();
      double longestChoice = 0.0;
      QListWidget* list = window.QtCardList().Widget();
      for (int row = 1; row < list->count(); ++row) {
        const auto c0 = Clock::now();
        list->setCurrentRow(row);
        QApplication::processEvents();  // the card's marks painted
        longestChoice = std::max(longestChoice, Ms(Clock::now() - c0));
      }
      // View > Two-colour scan and back: the picture held is shown again.
      const auto s0 = Clock::now();
      form.ScanView1.Click();
      while (form.CommandRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      QApplication::processEvents();
      const auto s1 = Clock::now();
      form.ScanView1.Click();
      while (form.CommandRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      QApplication::processEvents();
      const auto s2 = Clock::now();
      toScan = std::min(toScan, Ms(s1 - s0));
      toFile = std::min(toFile, Ms(s2 - s1));
      longest = std::max(longest, Ms(Clock::now() - last));
      tick.stop();
      cards = static_cast<size_t>(list->count());
      readAll = std::min(readAll, Ms(t3 - t2));
      choice = std::min(choice, longestChoice);
      open = std::min(open, Ms(t1 - t0));
      process = std::min(process, Ms(t2 - t1));
      stall = std::min(stall, longest);
      openStall = std::min(openStall, openLongest);
      trace = std::min(trace, TraceAlone(file));
      status = form.Select1.Enabled() ? "processed" : form.Edit1.Text();
    }
    std::printf("%s: %s\n", file.c_str(), status.c_str());
    std::printf("  open          %8.2f ms (the whole read, off the window's thread)\n", open);
    std::printf("  process       %8.2f ms (the outlines shown)\n", process);
    std::printf("  open + process %7.2f ms = %.2f x the trace alone\n", open + process,
                (open + process) / trace);
    std::printf("  read all      %8.2f ms (%zu cards listed, the first one's marks shown)\n",
                readAll, cards);
    // No card listed: what the status line said (a code table missing from
    // the working directory, say), so that a 0 is never taken for a figure.
    if (cards == 0) std::printf("  read all said: %s\n", readAllStatus.c_str());
    std::printf("  two-colour scan %6.2f ms, back to the picture %.2f ms (View, Ctrl+B)\n", toScan,
                toFile);
    std::printf("  card chosen   %8.2f ms at most (its grid and doubt frames shown)\n", choice);
    std::printf("  window thread busy at most %.2f ms at a stretch during the read, %.2f ms after\n",
                openStall, stall);
    std::printf("  trace alone   %8.2f ms\n", trace);
  }
  app.SetDialogs(nullptr);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak resident size of this process: %ld KiB\n", ru.ru_maxrss);
  return 0;
}
