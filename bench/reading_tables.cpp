// Prints how well rendered cards read across resolutions and hole sizes, with
// the hole band of half a pixel and with the physical band, and the side
// check's scores of back- and front-side cards. Figures, not a test.
#include <cmath>
#include <cstdio>
#include <string>

#include "image/piece_store.h"
#include "shape/card_model.h"
#include "testsupport/read_back.h"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// Compares column by column, so a score of 1 means one character misread. A page that gives no
// card, several cards or a card not decoded scores the full 72, the same as a card with every
// column wrong. Both strings need at least 72 characters, since the loop indexes them without
// checking their length.
int WrongColumns(const PageReading& r, const std::string& text) {
  if (r.cards.size() != 1 || r.cards[0].outcome != CardReading::Outcome::Decoded) return 72;
  int wrong = 0;
  for (size_t i = 0; i < 72; ++i) wrong += r.cards[0].text[i] != text[i];
  return wrong;
}

// The fixed seed and dust count stay the same for every page, so cells of the table differ only in
// resolution and hole scale.
punch::PageSpec TurnedDustyCard(const std::string& text, double dpi, double scale) {
  punch::PageSpec page = OneCard(text, dpi, 2.5);
  page.holeScaleX = page.holeScaleY = scale;
  page.dust.count = 12;
  page.dust.areaOfHole = 0.25;
  page.seed = 3;
  return page;
}

// Why holes fail the half-pixel band: for every traced hole of an unturned
// card, which of the three tests (area, trace, determinant) fails first.
void ScreeningFigures(double dpi) {
  const std::string text = AllCharactersLine();
  punch::PageSpec page = OneCard(text, dpi);
  const auto path = std::filesystem::temp_directory_path() / "tessaro-screening.bmp";
  punch::WriteFileBytes(path.string(), punch::PunchPage(page));
  const Trace quiet;
  Scan scan(quiet);
  scan.LoadScanFile(path.string());
  scan.CheckScanHeader();
  PieceStore store(quiet);
  store.ContourScan(scan);
  Ponskaart hole;
  hole.Resolution = scan.ScanResolution;
  hole.InitHoleModel(0.5);
  hole.BuildModel();
  int holes = 0, area = 0, trace = 0, det = 0;
  double meanArea = 0;
  Contour c;
  for (int32_t p = 1; p <= store.PieceCount(); ++p) {
    c.AssignPolygon(store.PiecePolygon(p));
    c.ComputeArea();
    const double a = c.AreaMoments.Area;
    // Holes have negative signed area here, so this keeps contours between 0.3 and 3 times the
    // model's size and drops positive areas altogether. With a model area of magnitude 100, areas
    // from -300 to -30 stay.
    if (a > -0.3 * std::abs(hole.AreaMoments.Area) || a < -3 * std::abs(hole.AreaMoments.Area))
      continue;
    c.ComputeMoments();
    ++holes;
    meanArea += a;
    // The chain books a hole under its first failing test only, so holes minus the three counts
    // gives those that pass all of them. A difference equal to the tolerance already fails. The
    // mean area above includes the failing holes too.
    if (std::abs(a - hole.AreaMoments.Area) >= hole.AreaTolerance)
      ++area;
    else if (std::abs(c.AreaMoments.Trace - hole.AreaMoments.Trace) >= hole.TraceTolerance)
      ++trace;
    else if (std::abs(c.AreaMoments.Determinant - hole.AreaMoments.Determinant) >=
             hole.DeterminantTolerance)
      ++det;
  }
  std::filesystem::remove(path);
  std::printf("| %3.0f | %4d | %8.1f | %8.1f +- %6.1f | %4d | %4d | %4d |\n", dpi, holes,
              holes ? meanArea / holes : 0.0, hole.AreaMoments.Area, hole.AreaTolerance, area,
              trace, det);
}

}  // namespace

int main() {
  const std::string text = AllCharactersLine();
  const double dpis[] = {100, 150, 200, 300, 400, 600};
  const double scales[] = {0.90, 0.95, 1.00, 1.05, 1.10};

  std::printf("Wrong columns of 72, one card of every character turned by 2.5 degrees with dust\n");
  std::printf("(half-pixel hole band / physical hole band of 0.2 mm)\n\n");
  std::printf("| dpi |");
  for (double s : scales) std::printf(" scale %.2f |", s);
  std::printf("\n|---|---|---|---|---|---|\n");
  // Both settings are switched off for the first figure of each cell, so a difference from the
  // second, read with the default options, can come from the side check as well as from the hole
  // band.
  PipelineOptions before;
  before.physicalHoleBand = false;
  before.mirrorSideCheck = false;
  for (double dpi : dpis) {
    std::printf("| %3.0f |", dpi);
    for (double s : scales) {
      const punch::PageSpec page = TurnedDustyCard(text, dpi, s);
      const int b = WrongColumns(ReadPage(page, before), text);
      const int a = WrongColumns(ReadPage(page, PipelineOptions{}), text);
      std::printf(" %2d / %2d |", b, a);
    }
    std::printf("\n");
    // Flushed after each row so that finished rows show while the slower, higher resolutions are
    // still being read, even when the output goes to a pipe.
    std::fflush(stdout);
  }

  std::printf("\nHole screening with the half-pixel band, unturned card of every character:\n");
  std::printf(
      "| dpi | holes | mean area | model area +- tolerance | fail area | fail trace | fail det "
      "|\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (double dpi : dpis) ScreeningFigures(dpi);

  std::printf("\nSide check: fit score of the outline / of its mirror image\n");
  std::printf("| dpi | back 0 | back 3 | back 181 | front 0 | front 3 | front 181 |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (double dpi : {100.0, 150.0, 300.0, 600.0}) {
    std::printf("| %3.0f |", dpi);
    // The nesting must follow the header's order: back at 0, 3 and 181 degrees, then front at the
    // same turns.
    for (bool front : {false, true}) {
      for (double turn : {0.0, 3.0, 181.0}) {
        PageReading r = ReadPage(OneCard(text, dpi, turn, front));
        // The cell is still printed, so the later columns stay under their headings.
        if (r.cards.size() != 1) {
          std::printf(" no card |");
          continue;
        }
        const CardReading& c = r.cards[0];
        // Any outcome other than Rejected prints as "read", so the word does not promise that the
        // text was decoded.
        std::printf(" %.1f / %.1f %s |", c.fitScore, c.mirrorScore,
                    c.outcome == CardReading::Outcome::Rejected ? "refused" : "read");
      }
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
