// tessaro-read: reads scans of punched cards and prints each card's text.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/heap_reuse.h"
#include "cli/command_line.h"
#include "cli/deck_check.h"
#include "cli/read_front.h"
#include "reading/scan_list.h"
#include "reading/json_text.h"
#include "base/atomic_file.h"
#include "image/leptonica_support.h"

// Binds the command line to one ReadOptions, settles after the parse what the option validators
// cannot judge alone, and hands the result to ReadScans, whose return value becomes the exit
// status. Every check made here after the parse reports on standard error and returns 2 before
// ReadScans is called, so a wrong combination never leaves a batch half done.
int main(int argc, char** argv) {
  tessaro::KeepFreedMemoryForReuse();  // a batch allocates the same buffers for every scan
  // CLI11 keeps references to the variables bound below and writes them during the parse, so
  // options and the local strings must stay in scope until ParseCommandLine has returned. A
  // variable whose option is not given keeps its initial value, which is how the defaults work.
  tessaro::ReadOptions options;
  std::string at;
  CLI::App app{
      "tessaro-read: reads scans of IBM 80-column punched cards and prints the text of card\n"
      "columns 1-72, one line per card, on standard output (nothing else goes there).\n"
      "A scan is a two-colour BMP, cards white on black, seen from the back. Any other picture\n"
      "(BMP of any depth, PNG, TIFF, JPEG, PNM; grey or colour; light cards on a dark ground or\n"
      "dark cards on a light one) is imported first: Otsu's threshold (or --threshold), inverted\n"
      "when its border is mostly light, the resolution from the file when the largest white\n"
      "region then has a card's area within 10 %, else estimated from that area (or --dpi).\n"
      "A proper two-colour BMP is read as it is.\n"
      "Every accepted card of a scan is read in ascending piece number, or with --at only\n"
      "the card under that point.\n\n"
      "Exit status (the highest that applies):\n"
      "  0  every card read with every column known\n"
      "  1  a card refused by the fit gate, or a column unknown\n"
      "  2  a scan missing, unreadable, or a picture that cannot be decoded\n"
      "  3  no card found in a scan (or none at --at)\n"
      "  4  the code table missing or damaged\n"
      "Failures are reported on standard error, one line each, with the file name.\n"
      "Folders give the pictures in them (told by content), read in sorted order; scans are\n"
      "read on -j threads and the results written in the order of the input.\n"
      "A bad command line ends with 2 before anything is read."};
  app.add_option("scans", options.scans,
                 "scan files (BMP, PNG, TIFF, JPEG, PNM) and folders of them")
      ->type_name("SCAN|FOLDER");
  std::string filesFrom;
  app.add_option("--files-from", filesFrom,
                 "also read the scans and folders named in this file, one a line "
                 "(\"-\": standard input), after those on the command line")
      ->type_name("LIST");
  std::string shard;
  app.add_option("--shard", shard,
                 "read only the K-th of N equal parts of the sorted list of scans (folders "
                 "listed first), so that every task of an array job can be given the same list")
      ->type_name("K/N");
  app.add_option("--resume", options.resume,
                 "with --json: skip the scans whose lines FILE already holds (same path and "
                 "picture_sha256), append the others' lines to FILE instead of standard output; "
                 "a line cut by a kill, and the last scan's lines, are written again")
      ->type_name("FILE");
  app.add_flag("--recursive,-r", options.recursive, "folders: read their sub-folders too");
  app.add_option("--jobs,-j", options.jobs, "read on N threads (default: one per core)")
      ->check(CLI::Range(1, 1024))
      ->type_name("N");
  // The default is worked out before the flag is bound, so --progress or --no-progress overwrites
  // it. With standard error redirected to a file it starts as false.
  bool progress = ::isatty(STDERR_FILENO) != 0;
  app.add_flag("--progress,!--no-progress", progress,
               "progress line on standard error while a batch runs (default: when standard "
               "error is a terminal)");
  app.add_option("--columns", options.columns,
                 "decoded card columns printed: 72 (columns 1-72) or 80 (all)")
      ->check(CLI::IsMember({72, 80}))
      ->type_name("72|80");
  // Held as text because one value decides three fields of options (json, ascii and deckFormat),
  // which are filled in after the parse.
  std::string format = "text";
  app.add_option("--format", format,
                 "text: the decoded line; json: as --json; ascii: the decoded line above a "
                 "12 x 80 picture of the card's cells (O punched, . not), rows 12, 11, 0-9; "
                 "deck files for emulators, all 80 columns as punched, one record a card: "
                 "ebcdic (80 bytes), cr11 (160 bytes, SIMH PDP-11 column binary), h80 (card "
                 "image), bin (160 bytes, 16-bit words), cbn (160 bytes with parity)")
      ->check(CLI::IsMember({"text", "json", "ascii", "ebcdic", "cr11", "h80", "bin", "cbn"}));
  bool noCorrections = false;
  app.add_flag("--no-corrections", noCorrections,
               "ignore the corrections saved beside a picture (PICTURE.tessaro.json, written by "
               "the window); without it they are applied and said on standard error");
  app.add_flag("--deck", options.deck,
               "the scans are a deck: report cards out of order, duplicated or missing by the "
               "sequence field (JSON: \"sequence\")");
  // The default takes the same path through ParseColumnRange as a given value. The text is parsed
  // even without --deck, so a malformed range ends the run either way.
  std::string sequenceColumns = "73-80";
  app.add_option("--sequence-columns", sequenceColumns,
                 "--deck: the card columns of the sequence field (default 73-80)")
      ->type_name("A-B");
  app.add_flag("--sort", options.sort,
               "--deck: print the cards in sequence order (after the whole batch is read)");
  app.add_option("--at", at, "read only the card under this pixel, as a click would")
      ->type_name("X,Y");
  std::string side = "auto";
  app.add_option("--threshold", options.import.threshold,
                 "imported pictures: tones above N are light (default: Otsu's threshold)")
      ->check(CLI::Range(0, 255))
      ->type_name("N");
  // The finite check is needed beside the range: NaN compares false with both bounds, so a test
  // for below the minimum or above the maximum lets it through.
  app.add_option(
         "--dpi", options.import.dpi,
         "imported pictures: the resolution, dots per inch (default: the file's or estimated)")
      ->check(tessaro::kFiniteNumber)
      ->check(CLI::Range(tessaro::import::kMinDpi, tessaro::import::kMaxDpi))
      ->type_name("N");
  // Range deduces one type from both bounds, so the 1 is written as int64_t to match the upper
  // limit; a plain 1 would not compile.
  app.add_option("--max-pixels", options.limits.maxPixels,
                 "the most pixels a picture may have (default " +
                     std::to_string(tessaro::kDefaultMaxPixels) +
                     ", an A3 page at 1200 dpi); larger pictures are refused from their header")
      ->check(CLI::Range(int64_t{1}, tessaro::kLargestMaxPixels))
      ->type_name("N");
  std::string polarity = "auto";
  app.add_option("--polarity", polarity,
                 "imported pictures: auto (default): the border's light or dark decides, and the "
                 "cards when that is close or finds none; as-is: light is card; invert: dark is "
                 "card")
      ->check(CLI::IsMember({"auto", "as-is", "invert"}));
  app.add_option(
         "--side", side,
         "back: read as scanned; front: the pictures show the cards' front, read the mirror image; "
         "auto (default): an imported picture whose every card is refused by the side check is "
         "read "
         "mirrored, and that result taken when a card passes there")
      ->check(CLI::IsMember({"back", "front", "auto"}));
  app.add_flag(
      "--verbose,-v", options.verbose,
      "also send the console diagnostics (header report, what the import did: format, threshold, "
      "inversion, resolution and its source; fit lines, timings) to standard error");
  app.add_flag(
      "--json", options.json,
      "one JSON object per card instead of the text (file, card, centroid, text, "
      "unknown_columns, quality_first, quality_last, holes, holes_without_cell, kind (text or "
      "binary), program, code (name, sha256), picture_sha256, and \"import\" "
      "when the file was converted or mirrored: format, threshold, inverted, resolution, "
      "resolution_source, mirrored, ...); a failed scan gives an object with \"error\"");
  app.add_option(
         "--drawing", options.drawing,
         "save the result drawing with the grid dots as PNG (several scans: FILE-1.png, ...)")
      ->type_name("FILE.png");
  app.add_option(
         "--code-table", options.codeTable,
         "code table file (default: ibmkaart.tex in the current directory, else the shipped one)")
      ->type_name("FILE");
  // The pointer is kept only to declare the exclusion below.
  auto* code =
      app.add_option("--code", options.code,
                     "the card code by name: 029 (default, IBM 029 = ibmkaart.tex), "
                     "026-commercial, 026-fortran, 1401 (SIMH i1401 text-deck characters); "
                     "auto: the deck is read under each and the one with the fewest unknown "
                     "columns taken, told with its margin on standard error (a tie between "
                     "differing readings gives status 1)")
          ->check(CLI::IsMember({"029", "026-commercial", "026-fortran", "1401", "auto"}))
          ->type_name("NAME|auto");
  // Giving both options makes the parse fail, so a table file and a code name never compete later.
  // The lookup by name throws when the option is not registered, so this line must come after both
  // add_option calls.
  app.get_option("--code-table")->excludes(code);
  app.add_option("--summary", options.summary,
                 "write one JSON object for the whole run to this file: scans, cards, exact, "
                 "doubtful, refused and binary cards, failed scans, the code, sequence "
                 "findings, exit status, seconds")
      ->type_name("FILE");
  app.add_option("--log", options.log, "append the run log (timed steps) to this file")
      ->type_name("FILE");
  // The test is whether a status is held, not what it is, so a status of 0 ends the run as well.
  // The bound variables hold the user's values only from here on.
  if (const auto status = tessaro::ParseCommandLine(app, argc, argv)) return *status;
  tessaro::IgnoreFileSizeSignal();
  tessaro::RemoveTemporaryFilesOnSignals();
  options.progress = progress;
  // The flag is stated in the negative and the option in the positive: without --no-corrections
  // the local stays false and corrections are on.
  options.corrections = !noCorrections;
  if (!filesFrom.empty()) {
    std::ifstream file;
    // For "-" the file stream stays unopened and std::cin is read in its place.
    if (filesFrom != "-") {
      std::error_code error;
      // A folder is tested for first because opening one as a stream can succeed on Linux and fail
      // only when read, which would look like an empty list. The error_code overload does not
      // throw: a missing path gives false here and is reported by the failed open below.
      if (std::filesystem::is_directory(filesFrom, error)) {
        std::cerr << "tessaro-read: the list " << tessaro::ShownName(filesFrom)
                  << " is a folder (a folder is given as an argument)\n";
        return 2;
      }
      file.open(filesFrom);
      if (!file) {
        std::cerr << "tessaro-read: cannot open the list " << tessaro::ShownName(filesFrom)
                  << "\n";
        return 2;
      }
    }
    // A reference to one of two streams, so file is declared outside the inner block and lives
    // until the list has been read.
    std::istream& in = filesFrom == "-" ? std::cin : file;
    tessaro::NameList list = tessaro::ReadNameList(in, filesFrom == "-" ? "standard input" : filesFrom);
    // All problems of the list are printed before leaving, so the user can mend them in one go,
    // and no scan is read from a list that is partly wrong.
    if (!list.problems.empty()) {
      for (const std::string& problem : list.problems) std::cerr << "tessaro-read: " << problem << '\n';
      return 2;
    }
    options.scans.insert(options.scans.end(), list.names.begin(), list.names.end());
  }
  if (!shard.empty()) {
    // An empty result means the text is not a valid K/N: 2/4 names the second of four parts, while
    // 5/4 is refused because K exceeds N.
    options.shard = tessaro::ParseShard(shard);
    if (!options.shard) {
      std::cerr << "tessaro-read: --shard takes K/N (1 <= K <= N), not \"" << shard << "\"\n";
      return 2;
    }
  }
  // Must follow the reading of the list, since --files-from alone is enough to name scans. A list
  // without names and no scan on the command line ends here too.
  if (options.scans.empty()) {
    std::cerr << "tessaro-read: no scan named (give files, folders or --files-from)\n";
    return 2;
  }
  // These lines only switch on, never off, so --json keeps its effect beside the default --format
  // text, and --json with --format ascii sets both fields for the check below to catch.
  if (format == "json") options.json = true;
  if (format == "ascii") options.ascii = true;
  options.deckFormat = tessaro::DeckFormatNamed(format);
  // Checked on the fields rather than on the text of --format, because json may come from its own
  // flag: --json --format cbn is refused here, while --json --format json agrees with itself and
  // passes.
  if (options.deckFormat && options.json) {
    std::cerr << "tessaro-read: --json and --format " << format << " exclude each other\n";
    return 2;
  }
  // Deck records are raw bytes that would garble a terminal, hence the demand for a file or a
  // pipe. The text formats are not held to this.
  if (options.deckFormat && ::isatty(STDOUT_FILENO) != 0) {
    std::cerr << "tessaro-read: --format " << format
              << " writes binary data: send standard output to a file or a pipe\n";
    return 2;
  }
  if (options.json && options.ascii) {
    std::cerr << "tessaro-read: --json and --format ascii exclude each other\n";
    return 2;
  }
  const auto range = tessaro::ParseColumnRange(sequenceColumns);
  if (!range) {
    std::cerr << "tessaro-read: --sequence-columns takes A-B (1 <= A <= B <= 80), not \""
              << sequenceColumns << "\"\n";
    return 2;
  }
  // Both ends are card columns counted from 1 and both belong to the field: the default gives 73
  // and 80, eight columns.
  options.sequenceFirst = range->first;
  options.sequenceLast = range->second;
  // The order to sort by comes from the sequence field, which is looked at only for a deck.
  if (options.sort && !options.deck) {
    std::cerr << "tessaro-read: --sort needs --deck\n";
    return 2;
  }
  // Leptonica's message level is process-wide: set once here, before any
  // thread reads a picture (the import keeps it quiet as well, see
  // image/leptonica_support.h).
  const tessaro::QuietLeptonica quietLeptonica;
  // The validator has let through only three words, so the last branch stands for "auto" alone. A
  // word added to the validator needs its own branch here, or it would silently be taken as Auto;
  // the same holds for the polarity below.
  options.side = side == "back"    ? tessaro::ReadSide::Back
                 : side == "front" ? tessaro::ReadSide::Front
                                   : tessaro::ReadSide::Auto;
  options.import.polarity = polarity == "as-is"    ? tessaro::import::Polarity::AsIs
                            : polarity == "invert" ? tessaro::import::Polarity::Invert
                                                   : tessaro::import::Polarity::Auto;

  if (!at.empty()) {
    std::istringstream in(at);
    double x = 0, y = 0;
    char comma = 0;
    // Reading y up to the end of the text sets eof, so the last test refuses anything left over:
    // "120,45" passes, "120,45,6" stops at the second comma and fails, and "120;45" fails on the
    // separator. Blanks before a number or the comma are skipped, and fractions are accepted.
    if (!(in >> x >> comma >> y) || comma != ',' || !in.eof()) {
      std::cerr << "tessaro-read: --at takes X,Y (pixels), not \"" << at << "\"\n";
      return 2;
    }
    // Set only when --at was given; otherwise options.at keeps its initial state and every
    // accepted card is read.
    options.at = tessaro::RealPoint{x, y};
  }
  // ReadScans checks standard output to its end (a failure is status 2).
  return tessaro::ReadScans(options, std::cout, std::cerr);
}
