// Everything reading one scan gave, in the order it came: console lines (with
// --verbose), cards and failures. A worker thread records a scan; the thread
// that writes the output replays it in the scans' input order, so the output
// of a batch is the same whatever the threads' order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "reading/scan_reader.h"

namespace tessaro {

class ScanRecord final : public ScanReport, public ConsoleSink {
 public:
  void WriteLine(std::string_view line) override {
    events_.push_back({Kind::Line, {}, std::string(line), ScanFailure{}, std::nullopt});
  }
  void Card(const CardReading& reading, const ScanImport* import) override {
    events_.push_back({Kind::Card, reading, {}, ScanFailure{}, Copy(import)});
  }
  void Failure(const std::string& message, ScanFailure kind, const ScanImport* import) override {
    events_.push_back({Kind::Failure, {}, message, kind, Copy(import)});
  }

  // Hands every event on: lines to console, cards and failures to report.
  void Replay(ConsoleSink& console, ScanReport& report) const {
    for (const Event& e : events_) {
      const ScanImport* import = e.import ? &*e.import : nullptr;
      switch (e.kind) {
        case Kind::Line:
          console.WriteLine(e.text);
          break;
        case Kind::Card:
          report.Card(e.reading, import);
          break;
        case Kind::Failure:
          report.Failure(e.text, e.status, import);
          break;
      }
    }
  }

  // Counts for the batch tally.
  template <typename F>
  void ForEachCard(F f) const {
    for (const Event& e : events_)
      if (e.kind == Kind::Card) f(e.reading);
  }
  // The picture file's SHA-256 ("" when unknown), for JSON records; skipped:
  // a resumed run found the picture's lines already written.
  std::string pictureSha256;
  bool skipped = false;

  bool HasFailure() const {
    for (const Event& e : events_)
      if (e.kind == Kind::Failure) return true;
    return false;
  }

 private:
  enum class Kind { Line, Card, Failure };
  static std::optional<ScanImport> Copy(const ScanImport* import) {
    return import ? std::optional<ScanImport>(*import) : std::nullopt;
  }
  struct Event {
    Kind kind;
    CardReading reading;
    std::string text;  // the line, or the failure's message
    ScanFailure status{};
    std::optional<ScanImport> import;
  };
  std::vector<Event> events_;
};

}  // namespace tessaro
