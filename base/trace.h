// What the core reports on its way: structured events, never text. Every
// layer (base, image, shape, reading) emits through a Trace, a copyable handle
// on an optional TraceSink that its caller provides; the fronts' sink turns
// the events into their console and run-log lines (words/trace_words.h). A
// Trace made without a sink drops every event at the cost of one test.
//
// An event is its kind and its values: whole numbers (ints), measures
// (reals), one name (a file, an error's own text, a decoded line) and, for a
// few kinds, a record of the emitting layer's own type. The values each kind
// carries are listed with it, in their order. A sink is called on the
// emitting thread, in the order of the events; it may throw (a run log that
// cannot be written), and the emitter then stops as at any other error.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace tessaro {

enum class TraceKind : uint8_t {
  // base/solver
  SubdetInputError,  // a cofactor of a size outside 1..8
  InverseWrongInput,  // an inverse of dimension < 1
  InverseSingular,    // an inverse of a singular matrix
  // shape
  DegenerateHole,  // a hole of no area, ignored
  Alarm,           // the likelihood's alarm
  AxesChosen,      // ints: reversed (0, 1); reals: the best fit's score
  // image/scan
  ScanMissing,   // name: the file that does not exist
  ScanFileSize,  // ints: the scan file's size in bytes
  // ints: show the whole header (0, 1), the signature's two bytes, the size
  // field, the file's size, reserved, offset, info size, width, height,
  // planes, bits per pixel, compression, horizontal and vertical resolution,
  // image size, colours used, important colours, the colour table's 8 bytes
  ScanHeader,
  ScanRowsTurned,  // rows stored top-down were turned round
  ScanChecked,     // ints: proper (0, 1), show the whole header (0, 1)
  // image/trace, image/piece_store: the run log's stopwatch and timed steps
  StopwatchStart,
  ContouringPassI,
  ContouringPassII,
  TraceStatistics,   // ints: pieces, black pixels, black in percent of all
  CompressionLeft,   // ints: percent of the outline's nodes left
  // reading
  PunchedInsideOutside,  // a timed step, as ContouringPassI
  // reals: area, trace and determinant of the specimen, then of the model
  CardMoments,
  NoCardShape,  // no piece has a card's shape
  ImportDone,   // record: the import::ImportReport of the picture imported
  Mirrored,     // the picture is read as the cards' front
  MirrorRetry,  // ints: the cards show a front's print (1) or none passes (0)
  MirrorFailed,  // name: why the mirror image could not be read
  MirrorNoCard,  // no card passes in the mirror image either
  HoleOutsideGrid,  // ints: the hole's number
  CardRendered,  // ints: columns decoded, some unknown (0, 1); name: the text
  FitQuality,    // ints: first (0) or last (1) pass; reals: quality in percent
  GridNotFixed,  // the holes do not fix the grid
  GridAgainstOutline,  // reals: the fitted grid's offset in column pitches
  // ints: columns decoded as fitted, turned, the print's verdict (0 nothing,
  // 1 as fitted, 2 turned), read turned (0, 1), sure (0, 1); reals: the
  // corners' clearness, then the printed share of each row, row 9 first
  Orientation,
  CardDoubtful,  // ints: doubtful columns, orientation sure (0, 1), touches the edge (0, 1)
};

struct TraceEvent {
  TraceKind kind;
  std::span<const int64_t> ints;
  std::span<const double> reals;
  std::string_view name;
  const void* record = nullptr;
};

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Take(const TraceEvent& event) = 0;
};

class Trace {
 public:
  Trace() = default;
  Trace(TraceSink& sink) : sink_(&sink) {}  // NOLINT: a sink is its trace

  explicit operator bool() const { return sink_ != nullptr; }

  void Emit(TraceKind kind, std::initializer_list<int64_t> ints = {},
            std::initializer_list<double> reals = {}, std::string_view name = {}) const {
    if (sink_ != nullptr)
      sink_->Take({kind, {ints.begin(), ints.size()}, {reals.begin(), reals.size()}, name});
  }
  void Emit(TraceKind kind, std::span<const int64_t> ints, std::span<const double> reals) const {
    if (sink_ != nullptr) sink_->Take({kind, ints, reals, {}});
  }
  void EmitRecord(TraceKind kind, const void* record) const {
    if (sink_ != nullptr) sink_->Take({kind, {}, {}, {}, record});
  }

 private:
  TraceSink* sink_ = nullptr;
};

}  // namespace tessaro
