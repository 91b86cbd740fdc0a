// Prints the figures behind the orientation and doubt rules, and how the
// reader fares on adversarial cards. Figures, not a test.
//
// 1. Clean cards at 100-600 dpi and several turns, and cards of other shapes
//    (no cut corner, rounded corners, a mark on an uncut corner, the cut on
//    the other top corner): the four corner scores, the corner clearness,
//    the largest hole offsets from their cells, the doubtful columns.
// 2. Adversarial cards: cards read, read exactly, wrong with a report, wrong
//    with no report (the goal: none).
// 3. Look-alikes of another lattice: refused, read with a report, silent.
// 4. Low resolution, 40-75 dpi: grey PNG renders (clean, and blurred and
//    noisy) read as tessaro-read reads them; "exact+rep" are false alarms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/trace.h"
#include "reading/column_doubt.h"
#include "reading/lattice_check.h"
#include "reading/orientation.h"
#include "reading/pipeline.h"
#include "reading/read_scan.h"
#include "punch/deck.h"
#include "testsupport/read_back.h"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// The two offsets are maxima over the holes of one card. They stay 0 when no hole could be matched
// to a cell, so a 0 here can also mean that nothing was measured.
struct CardFigures {
  CardReading reading;
  CornerScores corners;
  double maxColumnOffset = 0.0;  // column pitches
  double maxRowOffset = 0.0;     // row pitches
};

// `identified` stays false when the header check or the identification fails. `cards` is then
// empty, and callers see such a page only as one with the wrong number of cards.
struct Page {
  bool identified = false;
  std::vector<CardFigures> cards;
};

// Runs the reading pipeline on a page held in memory, without the picture import that
// ReadPictureFile and CountImported go through. The order matters: load, trace and identify, then
// ReadCard for each accepted piece, with that card's figures taken before the next ReadCard.
Page Read(const punch::PageSpec& spec) {
  const Trace quiet;
  ReadingPipeline pipeline(quiet);
  pipeline.SetCodeTableName(CodeTablePath());
  Page page;
  if (!pipeline.LoadScan([&](Scan& scan) {
        scan.LoadScanBytes(punch::PunchPage(spec));
        return scan.CheckScanHeader();
      }))
    return page;
  page.identified = static_cast<bool>(pipeline.TraceAndIdentify());
  if (!page.identified) return page;
  const PieceStore& pieces = pipeline.Pieces();
  for (int32_t p = 1; p <= pieces.PieceCount(); ++p) {
    // Pieces are numbered from 1, and holes are pieces too, so everything that was not accepted as
    // a card is passed over here.
    if (!pipeline.IsAcceptedCard(p)) continue;
    CardFigures f;
    f.reading = pipeline.ReadCard(p);
    // Refused as tessaro-read refuses it: holes off the 80 x 12 lattice.
    if (f.reading.outcome == CardReading::Outcome::Decoded &&
        OffTheLattice(MeasureLattice(pipeline, p, f.reading)))
      f.reading.outcome = CardReading::Outcome::Rejected;
    // After the swap, `fitted` is the score of the way round the card was actually read, so the
    // rows for a card at 0 and at 180 degrees can be compared column by column.
    f.corners = pipeline.CardCorners(p);
    if (f.reading.orientation == CardOrientation::HalfTurn)
      std::swap(f.corners.fitted, f.corners.halfTurn);
    // Hole offsets: the holes in piece order, as the reading takes them.
    const CardGrid last = pipeline.LastGrid();
    // The grid and the hole cells are those of the latest ReadCard call, so they must be fetched
    // in the same turn of the loop as the reading they belong to.
    const GridPlacement grid{last.origin, last.columnStep, last.rowStep};
    const punten& cells = pipeline.LastHoleCells();
    // Entry k of `cells` belongs to the k-th hole of this card in piece order, counted from 1. k
    // must therefore advance for each hole of the card, even one that gives no offset, or all
    // later holes would be compared with the wrong cell.
    size_t k = 1;
    for (int32_t h = 1; h <= pieces.PieceCount(); ++h) {
      if (!pipeline.IsHoleOf(h, p)) continue;
      Contour hole;
      hole.AssignPolygon(pieces.PiecePolygon(h));
      hole.ComputeAreaMoments();
      if (k < cells.size()) {
        const IntPoint cell = cells[k];
        double u, v;
        // A hole whose cell has x below 1 has no column to be measured against. u and v start
        // without a value and are used only after CellCoordinates has returned true.
        if (cell.x >= 1 && grid.CellCoordinates(hole.AreaMoments.Centroid, u, v)) {
          // Cells count from 1 but the grid coordinates count from 0: a hole in cell column 5
          // whose centroid lies at u = 4.08 is 0.08 of a column pitch off.
          f.maxColumnOffset = std::max(f.maxColumnOffset, std::fabs(u - (cell.x - 1)));
          f.maxRowOffset = std::max(f.maxRowOffset, std::fabs(v - (cell.y - 1)));
        }
      }
      ++k;
    }
    page.cards.push_back(f);
  }
  return page;
}

// The order of the tests decides the name. The mark comes first because the marked cards made here
// also have the standard cut, and would otherwise be listed as standard.
const char* ShapeName(const punch::CardShape& s) {
  if (s.cornerMark) return "mark on uncut corner";
  if (s.cut == punch::CornerCut::OtherTopCorner) return "cut on other top corner";
  if (s.cut == punch::CornerCut::None) return s.cornerRadiusIn > 0 ? "no cut, rounded" : "no cut";
  return s.cornerRadiusIn > 0 ? "standard, rounded" : "standard";
}

// The radius is given in millimetres and stored in inches: 6 mm becomes about 0.236.
punch::CardShape Shape(punch::CornerCut cut, double radiusMm, bool mark) {
  punch::CardShape s;
  s.cut = cut;
  s.cornerRadiusIn = radiusMm / 25.4;
  s.cornerMark = mark;
  return s;
}

// Both texts go through Pad72 because Count compares 72 columns, one by one, with what was read.
const std::string kText = Pad72("      PROGRAM TURNED(INPUT, OUTPUT); X = Y * 2 + 1 / 3 - 4");
const std::string kNumbers = Pad72("0123456789 31415926 27182818 1414 1732 2236 000111222333");

void CornerTable() {
  std::printf("== Corner scores, hole offsets, doubtful columns ==\n");
  std::printf("%-26s %5s %7s %8s %8s %8s %8s %6s %6s %6s %5s %s\n", "shape", "dpi", "turn",
              "fitted", "half", "mirror", "mir-half", "clear", "du", "dv", "doubt", "orientation");
  const punch::CardShape shapes[] = {Shape(punch::CornerCut::Standard, 0, false),
                                     Shape(punch::CornerCut::None, 0, false),
                                     Shape(punch::CornerCut::None, 6, false),
                                     Shape(punch::CornerCut::Standard, 6, false),
                                     Shape(punch::CornerCut::Standard, 0, true),
                                     Shape(punch::CornerCut::OtherTopCorner, 0, false)};
  // Infinity lets the first standard card set the minimum. If no standard card gives a single
  // reading, the summary prints it as it stands.
  double worstClean = INFINITY, worstDu = 0, worstDv = 0;
  int cleanDoubtful = 0;
  for (const punch::CardShape& shape : shapes) {
    const bool standard = shape.IsStandard();
    for (double dpi : {100.0, 150.0, 300.0, 600.0}) {
      // Only standard shapes run through all four resolutions; the others are shown at 150 dpi
      // alone, with the same six turns.
      if (!standard && dpi != 150.0) continue;
      for (double turn : {0.0, 1.5, -2.5, 90.0, 180.0, 183.0}) {
        punch::PageSpec spec = OneCard(kText, dpi, turn);
        spec.cards[0].shape = shape;
        const Page page = Read(spec);
        // With no card, or more than one, there is no telling whose figures to print. Such a page
        // gets a line of its own and does not enter the summary below.
        if (page.cards.size() != 1) {
          std::printf("%-26s %5.0f %7.1f  no single card\n", ShapeName(shape), dpi, turn);
          continue;
        }
        const CardFigures& f = page.cards[0];
        const CardReading& r = f.reading;
        // The orientation and the text are judged only for a decoded card. A refused one shows
        // "refused" and never "WRONG", while its scores and offsets are still printed.
        const bool decoded = r.outcome == CardReading::Outcome::Decoded;
        std::printf("%-26s %5.0f %7.1f %8.1f %8.1f %8.1f %8.1f %6.2f %6.3f %6.3f %5zu %s%s%s\n",
                    ShapeName(shape), dpi, turn, f.corners.fitted, f.corners.halfTurn,
                    f.corners.mirrored, f.corners.mirroredHalfTurn, f.corners.Clearness(),
                    f.maxColumnOffset, f.maxRowOffset, r.doubtfulColumns.size(),
                    decoded ? OrientationName(r.orientation) : "refused",
                    decoded && !r.orientationSure ? " (not sure)" : "",
                    decoded && r.text != kText ? " WRONG" : "");
        // Refused cards count here too, since only the shape is tested. The offsets and the
        // clearness are therefore the worst of all single standard cards, not just of those
        // decoded.
        if (standard) {
          worstClean = std::min(worstClean, f.corners.Clearness());
          worstDu = std::max(worstDu, f.maxColumnOffset);
          worstDv = std::max(worstDv, f.maxRowOffset);
          cleanDoubtful += r.Doubtful() ? 1 : 0;
        }
      }
    }
  }
  std::printf(
      "clean standard cards: lowest clearness %.2f, largest offsets %.3f / %.3f, "
      "cards with any doubt %d\n\n",
      worstClean, worstDu, worstDv, cleanDoubtful);
}

// What a set of pages gave, against the texts the cards carry.
struct Tally {
  // Each expected card ends in exactly one of three counts, so cards = exact + wrongReported +
  // wrongSilent. `exactReported` is a part of `exact`, and `read` counts the decoded cards that
  // were compared with their text.
  int cards = 0, read = 0, exact = 0, exactReported = 0, wrongReported = 0, wrongSilent = 0;
  int wrongColumns = 0, wrongColumnsUnmarked = 0;  // of cards read wrong
  std::string example;                             // of a card wrong with no report
};

// A wrong text is silent only if the card was decoded, has no unknown column and raises no doubt.
// A refusal counts as a report.
bool Reported(const CardReading& r) {
  return r.outcome != CardReading::Outcome::Decoded || !r.unknownColumns.empty() || r.Doubtful();
}

// Cards of the page top to bottom against expected (top card first).
void Count(const punch::PageSpec& spec, const std::vector<std::string>& expected, Tally& t) {
  const Page page = Read(spec);
  std::vector<CardReading> cards;
  for (const CardFigures& f : page.cards) cards.push_back(f.reading);
  // y grows downward, so ascending centroids put the top card first, as `expected` has them. The
  // pairing by index below depends on this.
  std::sort(cards.begin(), cards.end(),
            [](const CardReading& a, const CardReading& b) { return a.centroid.y < b.centroid.y; });
  t.cards += static_cast<int>(expected.size());
  // With a different number of cards no reading can be paired with its text, so the whole page
  // counts as reported: 11 cards found where 12 were expected adds 12 to wrongReported and nothing
  // to `read`.
  if (cards.size() != expected.size()) {
    t.wrongReported += static_cast<int>(expected.size());  // a page with no card is reported
    return;
  }
  for (size_t k = 0; k < cards.size(); ++k) {
    const CardReading& r = cards[k];
    const bool reported = Reported(r);
    if (r.outcome != CardReading::Outcome::Decoded) {
      ++t.wrongReported;
      continue;
    }
    ++t.read;
    if (r.text == expected[k]) {
      ++t.exact;
      t.exactReported += reported ? 1 : 0;
      continue;
    }
    // Both strings are indexed up to 71, so a decoded text and each expected line must hold at
    // least 72 characters.
    for (size_t c = 0; c < 72; ++c) {
      if (r.text[c] == expected[k][c]) continue;
      ++t.wrongColumns;
      // Character 0 is card column 1, and doubtfulColumns holds card columns. A wrong column
      // counts as unmarked when it is not in that list itself, even if the card was reported for
      // another reason.
      const int32_t column = static_cast<int32_t>(c) + 1;
      if (std::find(r.doubtfulColumns.begin(), r.doubtfulColumns.end(), column) ==
          r.doubtfulColumns.end())
        ++t.wrongColumnsUnmarked;
    }
    if (reported) {
      ++t.wrongReported;
    } else {
      ++t.wrongSilent;
      // The first silent misreading of the row is kept as its example; later ones only add to the
      // count.
      if (t.example.empty()) t.example = r.text;
    }
  }
}

// The field widths match the headings that AdversarialTable and LowResolutionTable print, so a
// change here has to be made in both of them as well.
void PrintTally(const char* name, const Tally& t) {
  std::printf("%-44s %6d %6d %6d %9d %9d %7d %9d %9d\n", name, t.cards, t.read, t.exact,
              t.exactReported, t.wrongReported, t.wrongSilent, t.wrongColumns,
              t.wrongColumnsUnmarked);
  if (!t.example.empty()) std::printf("    wrong with no report, e.g. \"%s\"\n", t.example.c_str());
}

// What tessaro-read (--side auto) made of a picture file: cards decoded,
// and whether anything was reported (a failure, doubt, an unknown column).
struct FileFigures {
  int decoded = 0;
  bool reported = false;
};

// Collects what ReportResult passes on into two figures. A failure sets `reported` without adding
// a decoded card, so a caller must look at `decoded` first to tell a refusal from a doubtful
// reading.
FileFigures ReadPictureFile(const std::string& path) {
  class Collect final : public ScanReport {
   public:
    void Card(const CardReading& reading, const ScanImport*) override {
      if (reading.outcome == CardReading::Outcome::Decoded) ++got.decoded;
      if (Reported(reading)) got.reported = true;
    }
    void Failure(const std::string&, ScanFailure, const ScanImport*) override {
      got.reported = true;
    }
    FileFigures got;
  } report;
  const Trace quiet;
  ScanReadOptions options;
  options.codeTable = CodeTablePath();
  ReportResult(ReadScan(path, options, quiet), report);
  return report.got;
}

// One card in a grey PNG read as tessaro-read reads it (--side auto).
void CountImported(const punch::PageSpec& spec, const std::string& expected, Tally& t,
                   const punch::PictureLook& look = {}) {
  class Collect final : public ScanReport {
   public:
    void Card(const CardReading& reading, const ScanImport*) override { cards.push_back(reading); }
    // Failures need no record here: a file that gives no card is caught below by the number of
    // cards.
    void Failure(const std::string&, ScanFailure, const ScanImport*) override {}
    std::vector<CardReading> cards;
  } report;
  punch::PictureSpec picture;
  picture.format = punch::PictureFormat::Png;
  picture.look = look;
  // Set after the caller's look is copied, so that the picture is grey whatever that look says.
  picture.look.grey = true;
  const auto path = std::filesystem::temp_directory_path() / "tessaro-doubt-tables.png";
  punch::WriteFileBytes(path.string(), punch::EncodePicture(punch::RenderCoverage(spec), picture));
  const Trace quiet;
  ScanReadOptions options;
  options.codeTable = CodeTablePath();
  ReportResult(ReadScan(path.string(), options, quiet), report);
  std::filesystem::remove(path);
  t.cards += 1;
  // Anything but exactly one decoded card counts as wrong with a report, including two cards found
  // in the picture of one.
  if (report.cards.size() != 1 || report.cards[0].outcome != CardReading::Outcome::Decoded) {
    ++t.wrongReported;
    return;
  }
  const CardReading& r = report.cards[0];
  ++t.read;
  // Only whole texts are compared here. The wrong-column counts are left alone, so rows built by
  // this function show 0 in the last two columns.
  if (r.text == expected) {
    ++t.exact;
    t.exactReported += Reported(r) ? 1 : 0;
  } else if (Reported(r)) {
    ++t.wrongReported;
  } else {
    ++t.wrongSilent;
    if (t.example.empty()) t.example = r.text;
  }
}

// Carriage returns are dropped so that files with CRLF line ends compare equal to the decoded
// text. Empty lines are kept, which preserves the line positions, and a file that cannot be opened
// gives an empty list.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Each row of the table is one Tally summed over its pages. `seeds` affects only the rows with
// dust; the others are made from fixed lists of turns, cuts and sides.
void AdversarialTable(int seeds) {
  std::printf("== Adversarial cards (150 dpi) ==\n");
  std::printf("%-44s %6s %6s %6s %9s %9s %7s %9s %9s\n", "kind", "cards", "read", "exact",
              "exact+rep", "wrong+rep", "SILENT", "wrongcols", "unmarked");
  const double turns[] = {0.0, 1.5, -2.5, 90.0, 180.0, 183.0};
  struct ShapeCase {
    const char* name;
    punch::CardShape shape;
    const std::string* text;
  };
  const ShapeCase shapes[] = {
      {"no cut corner, text", Shape(punch::CornerCut::None, 0, false), &kText},
      {"no cut corner, numbers", Shape(punch::CornerCut::None, 0, false), &kNumbers},
      {"rounded, no cut, text", Shape(punch::CornerCut::None, 6, false), &kText},
      {"rounded, no cut, numbers", Shape(punch::CornerCut::None, 6, false), &kNumbers},
      {"cut on the other top corner, text", Shape(punch::CornerCut::OtherTopCorner, 0, false),
       &kText},
      {"mark on an uncut corner, text", Shape(punch::CornerCut::Standard, 0, true), &kText},
      {"mark on an uncut corner, numbers", Shape(punch::CornerCut::Standard, 0, true), &kNumbers},
  };
  for (const ShapeCase& c : shapes) {
    Tally t;
    for (double turn : turns) {
      punch::PageSpec spec = OneCard(*c.text, 150, turn);
      spec.cards[0].shape = c.shape;
      Count(spec, {*c.text}, t);
    }
    PrintTally((std::string(c.name) + ", 6 turns").c_str(), t);
  }
  {
    Tally t;
    for (double turn : turns) {
      punch::PageSpec spec = OneCard("", 150, turn);
      spec.cards[0].shape = Shape(punch::CornerCut::None, 0, false);
      // The expected text is 72 blanks, so a rectangle decoded as an empty card counts as exact,
      // and one that is refused falls under wrong+rep.
      Count(spec, {std::string(72, ' ')}, t);
    }
    PrintTally("white card-sized rectangle, 6 turns", t);
  }

  // The cut on the other top corner in a grey picture: the import's side
  // rule reads the mirror image when the card is refused as it is.
  {
    Tally t;
    for (double turn : turns) {
      punch::PageSpec spec = OneCard(kText, 150, turn);
      spec.cards[0].shape = Shape(punch::CornerCut::OtherTopCorner, 0, false);
      CountImported(spec, kText, t);
    }
    PrintTally("cut on the other top corner, grey PNG, auto", t);
  }

  // The sample deck's render settings with many seeds.
  const std::string root = TESSARO_SOURCE_DIR;
  const std::vector<std::string> deck = ReadLines(root + "/data/samples/deck.cards");
  // Line k of deck.txt must be the text of the k-th card from the top of the laid-out page, and
  // the two numbers of cards must agree, or Count books every page as reported without comparing
  // anything.
  const std::vector<std::string> deckText = ReadLines(root + "/data/samples/deck.txt");
  for (const auto& [count, size] :
       {std::pair{12, 0.25}, std::pair{150, 0.25}, std::pair{60, 0.6}}) {
    Tally t;
    for (int seed = 1; seed <= seeds; ++seed) {
      punch::PageSpec spec = punch::LayOutDeck(deck, {1.2, -0.8, 0.5}, false, 150, std::nullopt);
      spec.dust.count = count;
      spec.dust.areaOfHole = size;
      // Within a row the pages differ in this seed alone, so every change in the result comes from
      // what the seed controls and not from the cards or their turns.
      spec.seed = static_cast<uint32_t>(seed);
      Count(spec, deckText, t);
    }
    // std::to_string writes six decimals, and the first four characters are enough: 0.25 gives
    // "0.250000" and then "0.25", 0.6 gives "0.60".
    const std::string name = "deck, dust " + std::to_string(count) + " x " +
                             std::to_string(size).substr(0, 4) + ", " + std::to_string(seeds) +
                             " seeds";
    PrintTally(name.c_str(), t);
  }

  // Cards cut off by the picture's edge, 3 to 6 mm, on every side.
  {
    Tally t;
    for (double cut : {3.0, 4.5, 6.0}) {
      for (int side = 0; side < 4; ++side) {
        for (double turn : {0.0, 1.0}) {
          punch::PageSpec spec = OneCard(kText, 150, turn);
          punch::CardSpec& card = spec.cards[0];
          const double halfW = 187.325 / 2, halfH = 82.55 / 2;
          // The centre is put `cut` millimetres closer to the edge than half the card. For 3 mm at
          // the left, 93.6625 - 3 = 90.6625, so the left edge of an unturned card lies at -3 mm,
          // outside the page. The other sides work alike, and the row has 3 x 4 x 2 = 24 cards.
          if (side == 0) card.centreXmm = halfW - cut;
          if (side == 1) card.centreXmm = spec.widthMm - halfW + cut;
          if (side == 2) card.centreYmm = halfH - cut;
          if (side == 3) card.centreYmm = spec.heightMm - halfH + cut;
          Count(spec, {kText}, t);
        }
      }
    }
    PrintTally("cut off by the picture edge 3-6 mm, 4 sides", t);
  }
  std::printf("\n");
}

// Cards of another lattice, read as tessaro-read reads them (a grey PNG,
// blurred and noisy at the lowest resolutions): refused, read with a report
// (exit status 1), or read with no report (the goal: none).
void LookAlikeTable() {
  std::printf("== Look-alikes (no 80-column card) ==\n");
  std::printf("%-36s %6s %8s %9s %7s\n", "lattice", "cards", "refused", "read+rep", "SILENT");
  const double dpis[] = {60, 100, 150, 300};
  const double turns[] = {0.0, 2.0, -3.0};
  // From one character to a full line: the shorter the text, the fewer holes there are to show
  // that the lattice is a different one.
  const std::string texts[] = {"A", "HELLO", kText};
  for (const std::string& name : punch::LookAlikeNames()) {
    int cards = 0, refused = 0, reported = 0, silent = 0;
    for (double dpi : dpis) {
      for (double turn : turns) {
        for (const std::string& text : texts) {
          punch::PageSpec spec = OneCard(text, dpi, turn);
          // The result is dereferenced without a test, so LookAlikeLattice must know every name
          // that LookAlikeNames lists.
          spec.cards[0].lattice = *punch::LookAlikeLattice(name);
          punch::PictureSpec picture;
          picture.format = punch::PictureFormat::Png;
          picture.look.grey = true;
          // Of the four resolutions only 60 dpi lies below 100, so those pictures alone are
          // blurred and noisy.
          picture.look.blurPx = dpi < 100 ? 0.7 : 0.0;
          picture.look.noise = dpi < 100 ? 4.0 : 0.0;
          const auto path = std::filesystem::temp_directory_path() / "tessaro-look-alike.png";
          punch::WriteFileBytes(path.string(),
                                punch::EncodePicture(punch::RenderCoverage(spec), picture));
          FileFigures got = ReadPictureFile(path.string());
          std::filesystem::remove(path);
          ++cards;
          // This test comes first because a failure also sets `reported`; in the other order a
          // refused picture would be counted as read with a report.
          if (got.decoded == 0) {
            ++refused;
          } else if (got.reported) {
            ++reported;
          } else {
            ++silent;
          }
        }
      }
    }
    std::printf("%-36s %6d %8d %9d %7d\n", name.c_str(), cards, refused, reported, silent);
  }
  std::printf("\n");
}

// Single cards at 40-75 dpi in grey PNG pictures, read as tessaro-read
// reads them: a few texts and turns, clean and blurred with noise.
void LowResolutionTable() {
  std::printf("== Low resolution (grey PNG, tessaro-read's path) ==\n");
  std::printf("%-44s %6s %6s %6s %9s %9s %7s %9s %9s\n", "dpi, look", "cards", "read", "exact",
              "exact+rep", "wrong+rep", "SILENT", "wrongcols", "unmarked");
  const std::string texts[] = {kText, kNumbers, Pad72("HELLO, WORLD 1979")};
  const double turns[] = {0.0, 1.5, -2.5, 180.0};
  struct Look {
    const char* name;
    double blur, noise;
  };
  const Look looks[] = {{"grey", 0.0, 0.0},
                        {"grey, blur 0.7, noise 4", 0.7, 4.0},
                        {"grey, blur 1.0, noise 6", 1.0, 6.0}};
  for (double dpi : {40.0, 45.0, 50.0, 60.0, 75.0}) {
    for (const Look& look : looks) {
      Tally t;
      // The seed starts again at 1 for each row, so a given text and turn has the same seed in all
      // of them, and the rows differ only in resolution and look.
      uint32_t seed = 1;
      for (const std::string& text : texts) {
        for (double turn : turns) {
          punch::PictureLook l;
          l.blurPx = look.blur;
          l.noise = look.noise;
          l.seed = seed++;
          CountImported(OneCard(text, dpi, turn), text, t, l);
        }
      }
      char name[64];
      std::snprintf(name, sizeof name, "%.0f dpi, %s", dpi, look.name);
      PrintTally(name, t);
    }
  }
  std::printf("\n");
}

}  // namespace

// The first argument picks one table or "all"; any other word prints nothing and still returns 0.
// The second is the number of seeds for the rows with dust, 100 if absent. Text that is not a
// number becomes 0, and those rows then show no cards.
int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "all";
  const int seeds = argc > 2 ? std::atoi(argv[2]) : 100;
  if (part == "all" || part == "corners") CornerTable();
  if (part == "all" || part == "adversarial") AdversarialTable(seeds);
  if (part == "all" || part == "lookalikes") LookAlikeTable();
  if (part == "all" || part == "lowres") LowResolutionTable();
  return 0;
}
