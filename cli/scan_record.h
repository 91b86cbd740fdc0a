// Everything reading one scan gave, in the order it came: console lines (with
// --verbose), cards and failures. A worker thread records a scan; the thread
// that writes the output replays it in the scans' input order, so the output
// of a batch is the same whatever the threads' order.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "reading/apply_corrections.h"
#include "reading/read_scan.h"

namespace tessaro {

// What a front is told besides the cards when saved corrections are applied.
class CorrectionReport {
 public:
  virtual ~CorrectionReport() = default;
  // Comes just before the Card of the card it was applied to.
  virtual void Corrected(const CorrectedCard& corrected) = 0;
  // A line for standard error; problem: the reading is not what the
  // corrections file asked for (status 1).
  virtual void Note(const std::string& line, bool problem) = 0;
};

class ScanRecord final : public ScanReport, public ConsoleSink {
 public:
  void WriteLine(std::string_view line) override {
    Push(Kind::Line).text = std::string(line);
  }
  void Card(const CardReading& reading, const ScanImport* import) override {
    Event& e = Push(Kind::Card);
    e.reading = reading;
    e.import = Copy(import);
  }
  void Failure(const std::string& message, ScanFailure kind, const ScanImport* import) override {
    Event& e = Push(Kind::Failure);
    e.text = message;
    e.status = kind;
    e.import = Copy(import);
  }

  // A line for standard error about the corrections (see CorrectionReport).
  void Note(const std::string& line, bool problem) {
    Event& e = Push(Kind::Note);
    e.text = line;
    e.problem = problem;
  }

  // Lays the saved corrections over the decoded cards recorded (a card is
  // found by its page and centroid), and notes on standard error which
  // columns were corrected; the saved cards used are added to used.
  void ApplyCorrections(const PictureCorrections& corrections, const std::string& file,
                        const std::string& from, std::vector<const CardCorrections*>& used) {
    for (Event& e : events_) {
      if (e.kind != Kind::Card || e.reading.outcome != CardReading::Outcome::Decoded) continue;
      const int32_t page = e.import && e.import->converted ? e.import->report.page : 1;
      const CardCorrections* c = corrections.Find(page, e.reading.centroid);
      if (c == nullptr) continue;
      used.push_back(c);
      e.corrected = tessaro::ApplyCorrections(*c, e.reading);
      std::string columns;
      for (const ColumnCorrection& k : e.corrected->applied)
        columns += (columns.empty() ? "" : ", ") + std::to_string(k.column);
      e.note = file + ": card " + std::to_string(e.reading.card) + ": corrected from " + from +
               " in column(s) " + columns;
    }
  }
  // Notes which saved cards matched no card read (none of used).
  void NoteUnused(const PictureCorrections& corrections, const std::string& from,
                  const std::vector<const CardCorrections*>& used) {
    for (const CardCorrections& c : corrections.cards)
      if (std::find(used.begin(), used.end(), &c) == used.end())
        Note(from + ": the corrections of card " + std::to_string(c.card) + " (page " +
                 std::to_string(c.page) + ") match no card read; not applied",
             true);
  }
  // Both, for a record of the whole picture.
  void ApplyCorrections(const PictureCorrections& corrections, const std::string& file,
                        const std::string& from) {
    std::vector<const CardCorrections*> used;
    ApplyCorrections(corrections, file, from, used);
    NoteUnused(corrections, from, used);
  }

  // Hands every event on: lines to console, cards and failures to report,
  // corrections to corrected when given.
  void Replay(ConsoleSink& console, ScanReport& report,
              CorrectionReport* corrected = nullptr) const {
    for (const Event& e : events_) {
      const ScanImport* import = e.import ? &*e.import : nullptr;
      switch (e.kind) {
        case Kind::Line:
          console.WriteLine(e.text);
          break;
        case Kind::Note:
          if (corrected) corrected->Note(e.text, e.problem);
          break;
        case Kind::Card:
          if (corrected && e.corrected) {
            corrected->Corrected(*e.corrected);
            corrected->Note(e.note, false);
          }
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
  enum class Kind { Line, Card, Failure, Note };
  static std::optional<ScanImport> Copy(const ScanImport* import) {
    return import ? std::optional<ScanImport>(*import) : std::nullopt;
  }
  struct Event {
    Kind kind = Kind::Line;
    CardReading reading;
    std::string text;  // the line, or the failure's message
    ScanFailure status{};
    std::optional<ScanImport> import;
    std::optional<CorrectedCard> corrected;  // Card: the corrections laid over it
    bool problem = false;                    // Note: the reading is not as corrected
    std::string note;                        // Card: the line saying it was corrected
  };
  // Events are filled member by member: GCC 12 at -O3 takes a braced
  // event's empty reading for one used uninitialized.
  Event& Push(Kind kind) {
    Event& e = events_.emplace_back();
    e.kind = kind;
    return e;
  }
  std::vector<Event> events_;
};

}  // namespace tessaro
