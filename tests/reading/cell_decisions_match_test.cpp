// The fast cell decisions (spans per scan row, black pixels counted from the
// packed bytes, or pixel by pixel in short rows) against the plain pixel-by-pixel version: the same
// decisions and fills on many random grids (turned, mirrored, scaled, shifted partly or wholly off
// the picture, edges on pixel centres) over rendered and random scans.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "base/trace.h"
#include "image/scan.h"
#include "reading/cell_decisions.h"
#include "punch/punch.h"
#include "testsupport/read_back.h"
#include "testsupport/reference_cells.h"

namespace tessaro {
namespace {

using namespace testing;

// Random black and white blocks of 1 to 4 pixels, on a width that leaves
// padding bits in the last byte of each row.
punch::CoverageImage RandomBlocks(int32_t width, int32_t height, uint32_t seed) {
  punch::CoverageImage image;
  image.width = width;
  image.height = height;
  image.dpi = 150;
  image.coverage.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> run(1, 4), colour(0, 1);
  for (size_t k = 0; k < image.coverage.size();) {
    const float c = static_cast<float>(colour(random));
    for (int n = run(random); n > 0 && k < image.coverage.size(); --n) image.coverage[k++] = c;
  }
  return image;
}

struct GridCase {
  RealPoint origin, columnStep, rowStep;
};

// Grids of about the card's pitch at the scan's resolution (0.087 x 0.25 in),
// scaled 0.8-1.6 and stretched a little, at any turn or at exact quarter
// turns (rows of constant u or v), sometimes mirrored, with the origin
// anywhere from well off the picture to inside it, sometimes on a half pixel.
// Slightly turned: within two degrees of upright, as scanned cards lie, where
// the parts of a cell's rows move by a pixel only every few dozen rows.
enum class Turn { kAny, kSlight };

GridCase RandomGrid(std::mt19937& random, double dpi, int32_t width, int32_t height,
                    Turn turns = Turn::kAny) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double scale = 0.8 + 0.8 * unit(random);
  const double stretch = 0.95 + 0.1 * unit(random);
  double turn = 2 * std::numbers::pi * unit(random);
  if (unit(random) < 0.3) turn = std::floor(turn / (std::numbers::pi / 2)) * std::numbers::pi / 2;
  if (turns == Turn::kSlight) turn = (unit(random) - 0.5) * (4.0 * std::numbers::pi / 180.0);
  const double c = std::cos(turn), s = std::sin(turn);
  const double column = 0.087 * dpi * scale, row = 0.25 * dpi * scale * stretch;
  const double mirror = unit(random) < 0.2 ? -1.0 : 1.0;
  GridCase g;
  g.columnStep = {column * c, column * s};
  g.rowStep = {-row * s * mirror, row * c * mirror};
  g.origin = {(unit(random) * 1.6 - 0.8) * width, (unit(random) * 1.6 - 0.8) * height};
  if (unit(random) < 0.3) g.origin = {std::floor(g.origin.x) + 0.5, std::floor(g.origin.y) + 0.5};
  return g;
}

void ExpectSameDecisions(const Scan& scan, double dpi, uint32_t seed, int grids,
                         Turn turns = Turn::kAny) {
  std::mt19937 random(seed);
  for (int n = 0; n < grids; ++n) {
    const GridCase g = RandomGrid(random, dpi, scan.ScanWidth, scan.ScanHeight, turns);
    const CellDecisions fast = DecideCells(scan, g.origin, g.columnStep, g.rowStep);
    const CellDecisions plain = ReferenceDecideCells(scan, g.origin, g.columnStep, g.rowStep);
    ASSERT_EQ(fast.measured, plain.measured) << "grid " << n;
    for (size_t k = 0; k < static_cast<size_t>(CellDecisions::kCells); ++k) {
      ASSERT_EQ(fast.punched[k], plain.punched[k]) << "grid " << n << " cell " << k;
      ASSERT_NEAR(fast.fill[k], plain.fill[k], 1e-6) << "grid " << n << " cell " << k;
      ASSERT_NEAR(fast.capFill[k], plain.capFill[k], 1e-6) << "grid " << n << " cell " << k;
      ASSERT_NEAR(fast.coreFill[k], plain.coreFill[k], 1e-6) << "grid " << n << " cell " << k;
    }
  }
}

TEST(CellDecisionsMatch, RandomScans) {
  for (const auto& [width, height, seed] :
       {std::tuple{173, 121, 1u}, std::tuple{64, 40, 2u}, std::tuple{301, 257, 3u}}) {
    const Trace quiet;
    Scan scan(quiet);
    scan.LoadScanBytes(punch::EncodeBmp(RandomBlocks(width, height, seed)));
    ASSERT_TRUE(scan.CheckScanHeader());
    ExpectSameDecisions(scan, 150, seed, 25);
    ExpectSameDecisions(scan, 400, seed + 100, 6);  // rows long enough for spans
    ExpectSameDecisions(scan, 300, seed + 200, 12, Turn::kSlight);
  }
}

TEST(CellDecisionsMatch, RenderedCards) {
  // A turned card with every character, and one with its holes shrunk so that
  // many rectangles are partly open.
  for (const auto& [rotation, holeScale, seed] :
       {std::tuple{1.5, 1.0, 11u}, std::tuple{-20.0, 0.8, 12u}}) {
    punch::PageSpec page = OneCard(AllCharactersLine(), 150, rotation);
    page.holeScaleX = page.holeScaleY = holeScale;
    const Trace quiet;
    Scan scan(quiet);
    scan.LoadScanBytes(punch::PunchPage(page));
    ASSERT_TRUE(scan.CheckScanHeader());
    ExpectSameDecisions(scan, 150, seed, 25);
    ExpectSameDecisions(scan, 400, seed + 100, 6);
  }
}

TEST(CellDecisionsMatch, DegenerateGridsAreNotMeasured) {
  const Trace quiet;
  Scan scan(quiet);
  scan.LoadScanBytes(punch::EncodeBmp(RandomBlocks(50, 30, 5)));
  ASSERT_TRUE(scan.CheckScanHeader());
  const RealPoint origin{10, 10};
  for (const auto& [columnStep, rowStep] :
       {std::pair{RealPoint{13, 0}, RealPoint{26, 0}}, std::pair{RealPoint{1, 0}, RealPoint{0, 2}},
        std::pair{RealPoint{NAN, 0}, RealPoint{0, 37}}}) {
    EXPECT_FALSE(DecideCells(scan, origin, columnStep, rowStep).measured);
    EXPECT_FALSE(ReferenceDecideCells(scan, origin, columnStep, rowStep).measured);
  }
}

}  // namespace
}  // namespace tessaro
