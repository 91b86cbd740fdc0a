// tessaro-import: makes any picture of cards (BMP, PNG, TIFF, JPEG, PNM;
// grey or colour; light or dark cards) into the proper two-colour scan that
// the window opens.
#include <CLI/CLI.hpp>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "base/atomic_file.h"
#include "base/console.h"
#include "base/errors.h"
#include "cli/command_line.h"
#include "cli/output_guard.h"
#include "reading/import/import.h"
#include "reading/read_scan.h"
#include "reading/messages.h"
#include "words/trace_words.h"

namespace {

namespace import = tessaro::import;

}  // namespace

// Checks the command line and OUT first, then lets a single ReadScan call do both the reading and
// the writing. What follows that call only turns its result into a report or an error message.
int main(int argc, char** argv) {
  CLI::App app{
      "tessaro-import: makes a picture of punched cards into the scan that Tessaro's window opens: "
      "a\n"
      "two-colour BMP, cards white on black, seen from the back, the resolution in the header.\n"
      "IN may be a BMP of any depth, PNG, TIFF (also 1-bit Group 4), JPEG or PNM, grey or colour,\n"
      "light cards on a dark ground or dark cards on a light one (backlit, white lid).\n"
      "The threshold is Otsu's unless --threshold; a light border is inverted; the resolution is "
      "the\n"
      "file's when the largest white region then has a card's area (within 10 %), else estimated\n"
      "from that area, unless --dpi. A proper two-colour BMP is written unchanged (mirrored with\n"
      "--side front).\n\n"
      "Exit status: 0 written; 1 IN missing, unreadable, no picture or over the limits, or OUT\n"
      "not writable (OUT is written whole or not at all); 2 a bad command line, or OUT the same\n"
      "file as IN (nothing is read or written then)."};
  std::string input, output;
  // Left empty unless the option is given, which keeps "not given" apart from 0, a threshold the
  // range check accepts. The same holds for the resolution below.
  std::optional<int32_t> threshold;
  std::optional<double> dpi;
  std::string side = "back";
  app.add_option("IN", input, "picture to import")->required();
  app.add_option("OUT.bmp", output, "scan to write")->required();
  app.add_option("--threshold", threshold, "tones above N are light (default: Otsu's threshold)")
      ->check(CLI::Range(0, 255))
      ->type_name("N");
  // The finite check is needed beside the range: a NaN is neither below the lower bound nor above
  // the upper one, so comparing with the bounds would not stop it.
  app.add_option("--dpi", dpi,
                 "resolution to write, dots per inch (default: the file's or estimated)")
      ->check(tessaro::kFiniteNumber)
      ->check(CLI::Range(import::kMinDpi, import::kMaxDpi))
      ->type_name("N");
  tessaro::PictureLimits limits;
  app.add_option("--max-pixels", limits.maxPixels,
                 "the most pixels a picture may have (default " +
                     std::to_string(tessaro::kDefaultMaxPixels) +
                     ", an A3 page at 1200 dpi); larger pictures are refused from their header")
      ->check(CLI::Range(int64_t{1}, tessaro::kLargestMaxPixels))
      ->type_name("N");
  app.add_option("--side", side,
                 "back: as scanned; front: the picture shows the cards' front, mirror it")
      ->check(CLI::IsMember({"back", "front"}));
  std::string polarity = "auto";
  app.add_option("--polarity", polarity,
                 "auto (default): the border's light or dark decides, and the cards when that is "
                 "close or finds none; as-is: light is card; invert: dark is card")
      ->check(CLI::IsMember({"auto", "as-is", "invert"}));
  // The variables bound to options above hold the user's values only from here on. A returned
  // status means the run ends now, before any file is touched.
  if (const auto status = tessaro::ParseCommandLine(app, argc, argv)) return *status;
  tessaro::IgnoreFileSizeSignal();
  tessaro::RemoveTemporaryFilesOnSignals();
  // This must come before ReadScan, which reads IN and writes OUT in one call; were both the same
  // file, the user's picture would be replaced by the scan.
  if (const auto refused = tessaro::OutputOverInput({{"OUT", output}}, {{"IN", input}})) {
    std::cerr << "tessaro-import: " << *refused << '\n';
    return tessaro::kBadCommandLine;
  }
  // An empty text means there is no objection to OUT. Asking before the read saves importing a
  // large picture whose result could not be stored.
  if (const std::string refusal = tessaro::OutputRefusal(output); !refusal.empty()) {
    std::cerr << "tessaro-import: " << output << ": " << refusal << '\n';
    return 1;
  }
  // IsMember has already limited the word to three values, so the last branch is reached for
  // "auto" alone. A new word added to that list needs a branch here too, or it would silently act
  // as auto.
  const import::Polarity chosenPolarity = polarity == "as-is"    ? import::Polarity::AsIs
                                          : polarity == "invert" ? import::Polarity::Invert
                                                                 : import::Polarity::Auto;

  tessaro::StreamConsole report(std::cout);
  try {
    // The reader's own open, stopped before the trace, with its scan written.
    tessaro::ScanReadOptions options;
    options.import = import::ImportOptions{threshold, dpi, chosenPolarity};
    options.limits = limits;
    options.side = side == "front" ? tessaro::ReadSide::Front : tessaro::ReadSide::Back;
    options.openOnly = true;
    // ReadScan itself writes the scan to this path, so main has no write step of its own.
    options.writeScan = output;
    const tessaro::ScanResult result = tessaro::ReadScan(input, options, tessaro::Trace());
    // The reference points into result, which must outlive it. A picture that fails to open comes
    // back as page.failure rather than as an exception, and is thrown below so that all failures
    // end in the same catch clauses.
    const tessaro::ScanPage& page = result.pages.front();
    if (page.failure) {
      // The system's text of an unreadable file names it already.
      const bool named = page.failure->readError == tessaro::ReadError::Kind::Unreadable;
      throw tessaro::TessaroError(named ? page.failure->message
                                        : input + ": " + page.failure->message);
    }
    const bool mirrored = page.import && page.import->mirrored;
    // A missing import record and one with converted false are treated alike: the input was
    // already a proper scan. It may still have been mirrored, and the wording tells the two cases
    // apart.
    if (!page.import || !page.import->converted) {
      report.WriteLine(output + ": " + input + " is a proper two-colour scan, written " +
                       (mirrored ? "mirrored" : "unchanged"));
      return tessaro::FinishStandardOutput("tessaro-import", 0, 1);
    }
    report.WriteLine(output + ": written from " + input);
    import::DescribeImport(page.import->report, report);
    if (mirrored) report.WriteLine("Mirrored: the picture shows the cards' front");
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its clause has to stand first; the general one
    // would print the library's bare text without naming the input.
    std::cerr << "tessaro-import: " << input << ": " << tessaro::kOutOfMemoryMessage << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "tessaro-import: " << e.what() << '\n';
    return 1;
  }
  return tessaro::FinishStandardOutput("tessaro-import", 0, 1);
}
