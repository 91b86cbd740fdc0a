// The fronts' words for what the core reports: every console line and
// run-log line that a trace event (base/trace.h) stands for is made here and
// nowhere else, for tessaro-read, tessaro-import and the window alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "base/trace.h"
#include "reading/import/import.h"

namespace tessaro {

// Writes the console lines of the event to console, in their order; the run
// log's events (StopwatchStart and the timed steps) have none.
void WriteTraceLines(const TraceEvent& event, ConsoleSink& console);

// The run log's name of a timed step ("Contouring pass I", ...); empty for
// an event that is no timed step.
std::string_view TimedStepName(TraceKind kind);

// The fronts' sink: console lines to the console, the stopwatch and the timed
// steps to the run log ("<step> = <elapsed> ms"), which also writes them to
// its own console. Without a run log those events are dropped. The run log's
// IoError goes to the emitter, as the line was never written.
class ConsoleTrace final : public TraceSink {
 public:
  explicit ConsoleTrace(ConsoleSink& console) : console_(console) {}
  ConsoleTrace(ConsoleSink& console, RunLog& log) : console_(console), log_(&log) {}
  void Take(const TraceEvent& event) override;

 private:
  ConsoleSink& console_;
  RunLog* log_ = nullptr;
};

// Keeps the console lines of every event (the run log's events have none);
// for tests and for callers that report later.
class BufferTrace final : public TraceSink {
 public:
  void Take(const TraceEvent& event) override { WriteTraceLines(event, lines_); }
  const std::vector<std::string>& Lines() const { return lines_.Lines(); }
  std::string Text() const { return lines_.Text(); }
  void Clear() { lines_.Clear(); }

 private:
  BufferConsole lines_;
};

}  // namespace tessaro

namespace tessaro::import {

// What the import did, as console lines: the picture, the threshold, the
// polarity, the resolution and where it came from.
void DescribeImport(const ImportReport& report, ConsoleSink& console);

}  // namespace tessaro::import
