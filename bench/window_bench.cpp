// Window benchmark: the window's Open and Process of scans, off-screen, as a
// person would run them (the real Qt window and form, the dialog scripted),
// against the contour trace alone of the same scan. Prints the best time of
// each over the runs, the ratio of Process to the trace, and the peak
// resident size of the process (run one scan per process to see its own,
// e.g. with /usr/bin/time -v).
//
// Usage: window_bench [runs] SCAN...
// Pages as the read benchmark uses them, made with the card punch:
//   tessaro-punch --dpi 300 --page 210x297 --dust 200 page300.bmp < four-lines.txt
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_main_window.h"
#include "reading/pipeline.h"
#include "testsupport/scripted_dialogs.h"
#include "window/form.h"

using namespace tessaro;

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double TraceAlone(const std::string& file) {
  NullConsole quiet;
  RunLog log(quiet, [] { return 0; });
  Scan scan(quiet);
  scan.LoadScanFile(file);
  scan.CheckScanHeader();
  PieceStore store(quiet, log);
  const auto t0 = Clock::now();
  store.ContourScan(scan);
  return Ms(Clock::now() - t0);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  int runs = 3;
  if (argc > 1 && std::atoi(argv[1]) > 0) {
    runs = std::atoi(argv[1]);
    first = 2;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: window_bench [runs] SCAN...\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qt::QtApplication app(argc, argv);
  NullConsole quiet;
  ui::ScriptedDialogs dialogs;
  app.SetDialogs(&dialogs);
  for (int i = first; i < argc; ++i) {
    const std::string file = argv[i];
    double open = 1e300, process = 1e300, trace = 1e300, work = 1e300;
    std::string status;
    for (int r = 0; r < runs; ++r) {
      qt::QtMainWindow window(app);
      TForm1 form(app, window, quiet, [] { return 0; });
      window.Show();
      QApplication::processEvents();
      dialogs.Open().QueueConfirm(file);
      const auto t0 = Clock::now();
      form.Open1.Click();
      QApplication::processEvents();
      const auto t1 = Clock::now();
      form.Process1.Click();
      // The work runs on its own thread; its end comes back as an event.
      while (form.CommandRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      const auto tWork = Clock::now();
      QApplication::processEvents();  // the drawing painted
      const auto t2 = Clock::now();
      work = std::min(work, Ms(tWork - t1));
      open = std::min(open, Ms(t1 - t0));
      process = std::min(process, Ms(t2 - t1));
      trace = std::min(trace, TraceAlone(file));
      status = form.Select1.Enabled() ? "processed" : form.Edit1.Text();
    }
    std::printf("%s: %s\n", file.c_str(), status.c_str());
    std::printf("  open          %8.2f ms\n", open);
    std::printf("  process       %8.2f ms = %.2f x the trace alone\n", process, process / trace);
    std::printf("    work until shown %8.2f ms, painting %.2f ms\n", work, process - work);
    std::printf("  trace alone   %8.2f ms\n", trace);
  }
  app.SetDialogs(nullptr);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak resident size of this process: %ld KiB\n", ru.ru_maxrss);
  return 0;
}
