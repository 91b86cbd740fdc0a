/*
 * Turns trace events into console text and run-log time marks. ConsoleTrace::Take is the entry: it
 * sends the stopwatch start and the timed steps to the log, if there is one, and hands everything
 * else to WriteTraceLines, which picks the wording by the event's kind. An event carries its
 * values by position in ints and reals, plus a name or a record, so the indexes used here must
 * agree with the code that fills the event. An import's report arrives as the record and is spelt
 * out by DescribeImport.
 */
#include "words/trace_words.h"

#include <cstdio>
#include <string>

#include "base/format.h"
#include "reading/messages.h"

namespace tessaro {

namespace {

// The value at index i, 0 when the event carries fewer.
int64_t Int(const TraceEvent& e, size_t i) { return i < e.ints.size() ? e.ints[i] : 0; }
// Like Int, gives zero for a missing value, so a short event prints zeros instead of reading past
// the end.
double Real(const TraceEvent& e, size_t i) { return i < e.reals.size() ? e.reals[i] : 0.0; }

std::string Num(int64_t v) { return std::to_string(v); }

// Value 0 of the event is a switch: when it is zero, only width, height and the two resolutions
// are printed. The other values keep their positions either way.
void WriteScanHeader(const TraceEvent& e, ConsoleSink& console) {
  auto line = [&console](const std::string& text) { console.WriteLine(text); };
  auto num = [&e](size_t i) { return Num(Int(e, i)); };
  const bool show = Int(e, 0) != 0;
  if (show) {
    line("Main Header:");
    // Values 1 and 2 are character codes: 66 and 77 print "BM = BM". In this block the event's
    // value stands left of the fixed text; from the info header on it stands on the right.
    line(std::string{static_cast<char>(Int(e, 1)), static_cast<char>(Int(e, 2))} + " = BM");
    line(num(3) + " = " + num(4));
    line(num(5) + " = 0");
    line("Offset = " + num(6));
    line("");
    line("Info Header:");
    line("40 = " + num(7));
  }
  line("Width = " + num(8));
  line("Height = " + num(9));
  if (show) {
    line("1 = " + num(10));
    line("1 = " + num(11));
    line("0 = " + num(12));
  }
  line("Horizontal Resolution = " + num(13));
  line("Vertical Resolution = " + num(14));
  if (show) {
    line("? = " + num(15));
    line("2/0 = " + num(16));
    line("2/0 = " + num(17));
    line("");
    line("Color Table:");
    static const char* const kLabels[8] = {
        "0 = ", "0 = ", "0 = ", "0 = ", "255 = ", "255 = ", "255 = ", "0 = "};
    // The eight colour table entries are values 18 to 25, so a full header event carries 26
    // integers.
    for (size_t i = 0; i < 8; ++i) line(kLabels[i] + num(18 + i));
  }
}

// Prints three neighbouring reals from index first, each 15 wide with 5 decimals, so that the
// specimen's row (from 0) and the model's row (from 3) line up.
std::string MomentsRow(const TraceEvent& e, size_t first) {
  return FormatFixed(Real(e, first), 15, 5) + FormatFixed(Real(e, first + 1), 15, 5) +
         FormatFixed(Real(e, first + 2), 15, 5);
}

std::string OrientationLine(const TraceEvent& e) {
  // The printed share of each row, row 9 first.
  std::string printNote = ", print by row";
  // Starts at 1 because real 0 is the corner clearness, printed separately below.
  for (size_t i = 1; i < e.reals.size(); ++i) printNote += " " + FormatFixed(e.reals[i], 4, 2);
  // Three cases: 0 adds nothing, 1 says the print speaks for the fitted position, any other value
  // for the turned one.
  const int64_t print = Int(e, 2);
  if (print != 0) printNote += print == 1 ? " as fitted" : " turned";
  // Integers 30, 5, 1, 0, 1 give "as fitted 30, turned 5", a print note ending "as fitted", then
  // "read as fitted". A last value of zero, or a missing one, adds "(not sure)".
  return "Orientation: corner clearness " + std::to_string(Real(e, 0)) +
         ", columns decoded as fitted " + Num(Int(e, 0)) + ", turned " + Num(Int(e, 1)) +
         printNote + (Int(e, 3) != 0 ? ": read turned" : ": read as fitted") +
         (Int(e, 4) != 0 ? "" : " (not sure)");
}

}  // namespace

void WriteTraceLines(const TraceEvent& e, ConsoleSink& console) {
  switch (e.kind) {
    case TraceKind::SubdetInputError:
      console.WriteLine("subdet: input Error");
      break;
    case TraceKind::InverseWrongInput:
      console.WriteLine("DirekteInverse: wrong input");
      break;
    case TraceKind::InverseSingular:
      console.WriteLine("DirekteInverse: singular matrix");
      break;
    case TraceKind::DegenerateHole:
      console.WriteLine("Degenerate hole ignored");
      break;
    case TraceKind::Alarm:
      console.WriteLine("ALARM");
      break;
    case TraceKind::AxesChosen:
      console.WriteLine(Int(e, 0) != 0 ? "Axes Reversed" : "Axes Allright");
      console.WriteLine("Best Fit = " + FormatFixed(Real(e, 0), 10, 5));
      break;
    case TraceKind::ScanMissing:
      console.WriteLine(std::string(e.name) + ": does Not exist");
      break;
    case TraceKind::ScanFileSize:
      console.WriteLine(Num(Int(e, 0)));
      break;
    case TraceKind::ScanHeader:
      WriteScanHeader(e, console);
      break;
    case TraceKind::ScanRowsTurned:
      console.WriteLine("Rows stored top-down: turned round");
      break;
    case TraceKind::ScanChecked:
      // A failed check is always reported; a passed one is reported only when value 1 asks for it,
      // and otherwise prints nothing.
      if (Int(e, 0) == 0) {
        console.WriteLine("Not a proper B/W picture !!");
      } else if (Int(e, 1) != 0) {
        console.WriteLine("B/W picture OK");
      }
      break;
    case TraceKind::TraceStatistics:
      console.WriteLine("Contour Pieces = " + Num(Int(e, 0)));
      console.WriteLine("Black Pixels # = " + Num(Int(e, 1)));
      console.WriteLine("Black/White = " + Num(Int(e, 2)) + " %");
      break;
    case TraceKind::CompressionLeft:
      console.WriteLine("Left after Compression = " + Num(Int(e, 0)) + " %");
      break;
    case TraceKind::CardMoments:
      console.WriteLine("Area, Trace and Determinant:");
      console.WriteLine(MomentsRow(e, 0) + "   : specimen");
      console.WriteLine(MomentsRow(e, 3) + "   : model");
      break;
    case TraceKind::NoCardShape:
      console.WriteLine("fouteboel");
      break;
    case TraceKind::ImportDone:
      // The cast is unchecked, so an ImportDone event must point its record at an ImportReport.
      // Without a record nothing is printed.
      if (e.record != nullptr)
        import::DescribeImport(*static_cast<const import::ImportReport*>(e.record), console);
      break;
    case TraceKind::Mirrored:
      console.WriteLine("Mirrored: reading the picture as the cards' front");
      break;
    case TraceKind::MirrorRetry:
      console.WriteLine(Int(e, 0) != 0 ? "The cards show a front's print: reading the mirror image"
                                       : "No card passes the side check: reading the mirror image");
      break;
    case TraceKind::MirrorFailed:
      console.WriteLine("The mirror image could not be read: " + std::string(e.name));
      break;
    case TraceKind::MirrorNoCard:
      console.WriteLine("No card passes in the mirror image either");
      break;
    case TraceKind::HoleOutsideGrid:
      console.WriteLine("Hole " + Num(Int(e, 0)) + " lies in no grid cell: passed over");
      break;
    case TraceKind::CardRendered: {
      const int64_t columns = Int(e, 0);
      console.WriteLine("Rendering of PunchCard (1-" + Num(columns) + "):");
      // A negative count is taken as 0, since converting it to size_t would ask for an enormous
      // string. 80 columns give 80 dashes.
      const std::string rule(static_cast<size_t>(columns > 0 ? columns : 0), '-');
      console.WriteLine(rule);
      console.WriteLine(e.name);
      console.WriteLine(rule);
      if (Int(e, 1) != 0) console.WriteLine("? = unknown");
      break;
    }
    case TraceKind::FitQuality:
      console.WriteLine(std::string("Quality of Fit at ") + (Int(e, 0) != 0 ? "last" : "first") +
                        " = " + FormatFixed(Real(e, 0), 4, 1) + " %");
      break;
    case TraceKind::GridNotFixed:
      console.WriteLine("Grid fit: the holes do not fix the grid");
      break;
    case TraceKind::GridAgainstOutline: {
      char line[80];
      // The fixed words take 41 characters, which leaves 38 for the number; snprintf would cut the
      // end of anything longer.
      std::snprintf(line, sizeof line, "Grid against the outline: %.3f column pitches",
                    Real(e, 0));
      console.WriteLine(line);
      break;
    }
    case TraceKind::Orientation:
      console.WriteLine(OrientationLine(e));
      break;
    case TraceKind::CardDoubtful:
      console.WriteLine(DoubtStatusMessage(static_cast<size_t>(Int(e, 0)), Int(e, 1) != 0,
                                           Int(e, 2) != 0));
      break;
    // These kinds have no console text; Take turns them into log marks before this function is
    // reached. With no default label, a compiler that checks enum switches can point out a kind
    // not listed.
    case TraceKind::StopwatchStart:
    case TraceKind::ContouringPassI:
    case TraceKind::ContouringPassII:
    case TraceKind::PunchedInsideOutside:
      break;
  }
}

// An empty result means the kind is not a timed step, which is how Take tells the two apart. The
// views refer to string literals, so they stay valid after the return.
std::string_view TimedStepName(TraceKind kind) {
  switch (kind) {
    case TraceKind::ContouringPassI:
      return "Contouring pass I";
    case TraceKind::ContouringPassII:
      return "Contouring pass II";
    case TraceKind::PunchedInsideOutside:
      return "Punched inside / outside";
    default:
      return {};
  }
}

void ConsoleTrace::Take(const TraceEvent& event) {
  // Tested before the step names because TimedStepName returns nothing for this kind: it would
  // fall through to WriteTraceLines, which prints nothing, and the log would miss its starting
  // mark.
  if (event.kind == TraceKind::StopwatchStart) {
    if (log_ != nullptr) log_->LogTime("");
    return;
  }
  const std::string_view step = TimedStepName(event.kind);
  if (!step.empty()) {
    // Without a log a timed step is dropped, not sent to the console.
    if (log_ != nullptr) log_->LogTime(step);
    return;
  }
  WriteTraceLines(event, console_);
}

}  // namespace tessaro

namespace tessaro::import {

void DescribeImport(const ImportReport& report, ConsoleSink& console) {
  console.WriteLine("Import: " + report.format + ", " + std::to_string(report.width) + " x " +
                    std::to_string(report.height) + " pixels, " + std::to_string(report.depth) +
                    (report.depth == 1 ? " bit" : " bits") + " per pixel");
  // A threshold given by option takes precedence over the candidate's name, whatever that holds.
  console.WriteLine("Threshold = " + std::to_string(report.threshold) +
                    (report.thresholdGiven        ? " (--threshold)"
                     : report.candidate == "otsu" ? " (Otsu)"
                                                  : " (" + report.candidate + ")"));
  // The source is matched as exact text; any value other than these three, an empty one included,
  // gets the wording about the border.
  if (report.polaritySource == "cards") {
    console.WriteLine(report.inverted ? "Inverted: the cards are dark"
                                      : "Not inverted: the cards are light");
  } else if (report.polaritySource == "ground") {
    console.WriteLine(report.inverted ? "Inverted: the ground is lighter than the cards"
                                      : "Not inverted: the ground is darker than the cards");
  } else if (report.polaritySource == "--polarity") {
    console.WriteLine(report.inverted ? "Inverted: --polarity invert"
                                      : "Not inverted: --polarity as-is");
  } else {
    console.WriteLine(report.inverted ? "Inverted: the border is mostly light"
                                      : "Not inverted: the border is mostly dark");
  }
  // Zero or less counts as no statement in the file. The file's figure is printed beside the
  // resolution in use, so a difference between the two shows.
  const std::string stated = report.fileDpi > 0
                                 ? std::to_string(report.fileDpi) + " dpi in the file"
                                 : "no resolution in the file";
  std::string line = "Resolution = " + FormatFixed(report.resolution, 0, 5) + " pixels/mm (" +
                     FormatFixed(report.resolution * kMmPerInch, 0, 1) + " dpi), " +
                     SourceName(report.source);
  line += "; " + stated;
  if (report.regionArea > 0.0) {
    line += "; largest white region " + FormatFixed(report.regionArea, 0, 0) + " pixels";
    // Pixels divided by the square of pixels per mm give mm2: 1500000 pixels at 10 pixels/mm are
    // 15000 mm2. The test keeps an unknown resolution of 0 out of the division.
    if (report.resolution > 0.0) {
      line += " = " +
              FormatFixed(report.regionArea / (report.resolution * report.resolution), 0, 0) +
              " mm2";
    }
  }
  console.WriteLine(line);

  std::string tried = "Threshold candidates:";
  for (size_t i = 0; i < report.candidates.size(); ++i) {
    const ImportReport::Candidate& c = report.candidates[i];
    // One entry reads, for example, "otsu 128 inverted (1 card)"; entries after the first are led
    // by a comma.
    tried += (i == 0 ? " " : ", ") + c.name + " " + std::to_string(c.threshold) +
             (c.inverted ? " inverted" : "") + " (" + std::to_string(c.cards) +
             (c.cards == 1 ? " card)" : " cards)");
  }
  console.WriteLine(tried);
  // The skew is a fraction: 0.034 prints as 3.4 %.
  if (report.straightened)
    console.WriteLine(
        "Perspective: the card's outline is no parallelogram (opposite edges differ "
        "by " +
        FormatFixed(100.0 * report.skew, 0, 1) + " %): resampled straight, " +
        std::to_string(report.straightWidth) + " x " + std::to_string(report.straightHeight) +
        " pixels");
  // A file of a single page gets no page line.
  if (report.pages > 1)
    console.WriteLine("Page " + std::to_string(report.page) + " of " +
                      std::to_string(report.pages));
  console.WriteLine("Threshold chosen: " + report.candidate + ", " + report.candidateReason);
  if (!report.cardShaped) console.WriteLine("No white region has a card's shape");
}

}  // namespace tessaro::import
