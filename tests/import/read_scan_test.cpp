// The reading service's result: what a front needs to draw and pick cards
// (outlines, grids, the card under a click, the scan read) in the pixels of
// the picture read, centroids in the file's own pixels; and the scan the open
// writes (tessaro-import): a proper bottom-up scan byte for byte, any other as
// the bottom-up scan of the picture opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/console.h"
#include "base/runlog.h"
#include "image/scan.h"
#include "reading/card_json.h"
#include "testsupport/import_fixture.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using namespace testing;

constexpr double kDpi = 150.0;
const std::vector<std::string> kTexts = {Pad72("FIRST 0123456789"), Pad72("SECOND (A+B)")};

int32_t Px(double mm) { return static_cast<int32_t>(std::lround(mm * kDpi / 25.4)); }

std::vector<uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

ScanResult Read(const std::string& file, ScanReadOptions options) {
  options.codeTable = CodeTablePath();
  const Trace quiet;
  return ReadScan(file, options, quiet);
}

struct PickCase {
  const char* name;
  bool front;  // a picture of the fronts: read as its mirror image
};

TEST(ReadScan, APageHoldsWhatAFrontDrawsAndPicksFrom) {
  const PickCase cases[] = {{"back as a two-colour scan", false}, {"front as a grey PNG", true}};
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    punch::PageSpec page = punch::DeckPage(kTexts, kDpi);
    for (punch::CardSpec& card : page.cards) card.front = c.front;
    std::string file;
    if (c.front) {
      file = folder.File("front.png");
      punch::PictureSpec spec;
      spec.format = punch::PictureFormat::Png;
      spec.look.grey = true;
      punch::WriteFileBytes(file, punch::EncodePicture(punch::RenderCoverage(page), spec));
    } else {
      file = folder.File("back.bmp");
      punch::WriteFileBytes(file, punch::PunchPage(page));
    }
    ScanReadOptions options;
    options.outlines = true;
    options.keepScan = true;
    const ScanResult result = Read(file, options);
    ASSERT_EQ(result.pages.size(), 1u);
    const ScanPage& p = result.pages[0];
    ASSERT_TRUE(p.opened && p.cardsRead);
    EXPECT_FALSE(p.failure.has_value());
    EXPECT_EQ(p.import.has_value() && p.import->mirrored, c.front);
    ASSERT_TRUE(p.scan != nullptr);
    EXPECT_EQ(p.scan->ScanWidth, p.width);
    EXPECT_FALSE(p.drawn.pieces.empty());
    ASSERT_EQ(p.cards.size(), 2u);

    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const ScanCard& card = p.cards[i];
      EXPECT_EQ(card.reading.text, kTexts[i]);
      EXPECT_TRUE(card.gridFitted);
      EXPECT_FALSE(card.outline.empty());
      // The centroid in the file's pixels, the click in the picture read's.
      const int32_t fileX = Px(page.cards[i].centreXmm), y = Px(page.cards[i].centreYmm);
      EXPECT_NEAR(card.reading.centroid.x, fileX, 3.0);
      EXPECT_NEAR(card.reading.centroid.y, y, 3.0);
      const double shownX = c.front ? p.width - fileX : fileX;
      const ScanCard* picked = p.CardAt({shownX, static_cast<double>(y)});
      ASSERT_NE(picked, nullptr);
      EXPECT_EQ(picked->reading.card, card.reading.card);
      // The grid's middle lies on the card as read.
      const RealPoint middle{card.grid.origin.x + 39.5 * card.grid.columnStep.x +
                                 5.5 * card.grid.rowStep.x,
                             card.grid.origin.y + 39.5 * card.grid.columnStep.y +
                                 5.5 * card.grid.rowStep.y};
      EXPECT_NEAR(middle.x, shownX, Px(5.0));
      EXPECT_NEAR(middle.y, y, Px(5.0));
    }
    const double between = (page.cards[0].centreYmm + page.cards[1].centreYmm) / 2;
    EXPECT_EQ(p.CardAt({static_cast<double>(Px(page.cards[0].centreXmm)), 1.0 * Px(between)}),
              nullptr);
  }
}

// The trace is only told what happens: a read with the fronts' sink gives
// what a read without one gives, on a picture that takes the long way (the
// import, every card refused as seen, then the mirror image read).
TEST(ReadScan, TheTraceSinkChangesNothingRead) {
  TempFolder folder;
  punch::PageSpec page = punch::DeckPage(kTexts, kDpi);
  for (punch::CardSpec& card : page.cards) card.front = true;
  const std::string file = folder.File("front.png");
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  punch::WriteFileBytes(file, punch::EncodePicture(punch::RenderCoverage(page), spec));

  ScanReadOptions options;
  options.codeTable = CodeTablePath();
  const ScanResult quiet = ReadScan(file, options, Trace());
  BufferConsole console;
  RunLog log(console, [] { return 0; });
  ConsoleTrace words(console, log);
  const ScanResult told = ReadScan(file, options, words);

  auto json = [&file](const ScanResult& result) {
    std::string all;
    for (const ScanPage& p : result.pages) {
      const ScanImport* import = p.import ? &*p.import : nullptr;
      for (const ScanCard& c : p.cards) all += CardJson(file, c.reading, import).dump() + "\n";
      if (p.failure) all += FailureJson(file, p.failure->message, import).dump() + "\n";
    }
    return all;
  };
  ASSERT_EQ(quiet.pages.size(), 1u);
  ASSERT_EQ(quiet.pages[0].cards.size(), 2u);
  EXPECT_EQ(quiet.pages[0].cards[0].reading.text, kTexts[0]);
  EXPECT_EQ(json(told), json(quiet));
  const std::string text = console.Text();
  for (const char* line : {"Import: PNG", "No card passes the side check: reading the mirror image",
                           "Contouring pass I = 0 ms", "Rendering of PunchCard (1-72):"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// Rows of a proper scan stored top-down: the same picture, rows turned round
// in the file and the height negative.
std::vector<uint8_t> StoredTopDown(std::vector<uint8_t> bytes) {
  const Trace quiet;
  Scan scan(quiet);
  scan.LoadScanBytes(bytes);
  EXPECT_TRUE(scan.CheckScanHeader());
  const size_t stride = static_cast<size_t>(scan.RowStride);
  const size_t offset = static_cast<size_t>(scan.PixelOffset);
  const size_t height = static_cast<size_t>(scan.ScanHeight);
  for (size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(offset + top * stride),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + (top + 1) * stride),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + bottom * stride));
  const int32_t negative = -scan.ScanHeight;
  for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<uint8_t>(negative >> (8 * i));
  return bytes;
}

struct WriteCase {
  const char* name;
  bool topDown;
  ReadSide side;
  bool sameBytes;  // written byte for byte as the file was
};

TEST(ReadScan, TheOpenWritesTheScanItOpened) {
  const std::vector<uint8_t> punched = punch::PunchPage(punch::DeckPage({kTexts[0]}, 100.0));
  const WriteCase cases[] = {
      {"bottom-up, as it is", false, ReadSide::Back, true},
      {"top-down, as it is", true, ReadSide::Back, false},
      {"bottom-up, mirrored", false, ReadSide::Front, false},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string in = folder.File("in.bmp"), out = folder.File("out.bmp");
    punch::WriteFileBytes(in, c.topDown ? StoredTopDown(punched) : punched);
    ScanReadOptions options;
    options.side = c.side;
    options.openOnly = true;
    options.keepScan = true;
    options.writeScan = out;
    const ScanResult result = Read(in, options);
    ASSERT_EQ(result.pages.size(), 1u);
    const ScanPage& page = result.pages[0];
    ASSERT_TRUE(page.opened);
    EXPECT_FALSE(page.cardsRead);  // nothing traced
    EXPECT_TRUE(page.cards.empty());
    const std::vector<uint8_t> written = Slurp(out);
    if (c.sameBytes) {
      EXPECT_EQ(written, punched);
    }
    const Trace quiet;
    Scan again(quiet);
    again.LoadScanBytes(written);
    ASSERT_TRUE(again.CheckScanHeader());
    EXPECT_FALSE(again.StoredTopDown());
    EXPECT_EQ(again.Pixels(), page.scan->Pixels());
    EXPECT_EQ(again.PixelsPerMetre(), page.scan->PixelsPerMetre());
  }
}

}  // namespace
}  // namespace tessaro
