// A proper two-colour scan is read exactly as before the import existed: the
// same results and the same console lines as the pipeline's own sequence
// (load, check, trace and identify, draw, read every card), and never
// mirrored unless asked.
#include <gtest/gtest.h>

#include "testsupport/import_fixture.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using namespace testing;

// The reader's sequence as it was, on its own console.
std::pair<std::vector<std::string>, std::string> PlainPipeline(const std::string& path) {
  BufferConsole console;
  RunLog log(console, [] { return 0; });
  ConsoleTrace trace{console, log};
  ReadingPipeline pipeline(trace);
  pipeline.SetCodeTableName(CodeTablePath());
  std::vector<std::string> texts;
  if (pipeline.LoadScan([&](Scan& scan) { return scan.LoadScanFile(path) && scan.CheckScanHeader(); }) &&
      pipeline.TraceAndIdentify()) {
    for (int32_t p = 1; p <= pipeline.Pieces().PieceCount(); ++p) {
      if (!pipeline.IsAcceptedCard(p)) continue;
      const CardReading r = pipeline.ReadCard(p);
      texts.push_back(r.outcome == CardReading::Outcome::Decoded ? r.text : "<rejected>");
    }
  }
  return {texts, console.Text()};
}

TEST(ProperScan, ReadsAsBeforeWithTheSameConsole) {
  TempFolder folder;
  // Two cards, the second seen from the front: auto must not mirror a
  // proper scan, so that card stays refused.
  punch::PageSpec page = punch::DeckPage({Pad72("PROPER SCAN 1"), Pad72("FRONT SIDE 2")}, 150);
  page.cards[1].front = true;
  page.dust.count = 10;
  page.seed = 3;
  const std::string path = folder.File("page.bmp");
  punch::WriteFileBytes(path, punch::PunchPage(page));

  const auto [texts, console] = PlainPipeline(path);
  ASSERT_EQ(texts.size(), 2u) << console;
  for (ReadSide side : {ReadSide::Auto, ReadSide::Back}) {
    ScanReadOptions options;
    options.side = side;
    options.import.threshold = 3;  // not used for a proper scan
    options.import.dpi = 600;
    const FileReading r = ReadFile(path, options);
    EXPECT_EQ(r.Texts(), texts);
    EXPECT_EQ(r.console, console);
    EXPECT_FALSE(r.import.has_value());
    EXPECT_TRUE(r.failures.empty());
  }
}

TEST(ProperScan, SideFrontMirrorsIt) {
  TempFolder folder;
  const std::string text = Pad72("SEEN FROM THE FRONT");
  const std::string path = folder.File("front.bmp");
  punch::WriteFileBytes(path, punch::PunchPage(OneCard(text, 150, 0.0, /*front=*/true)));

  ScanReadOptions options;
  options.side = ReadSide::Front;
  const FileReading r = ReadFile(path, options);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text);
  ASSERT_TRUE(r.import.has_value());
  EXPECT_FALSE(r.import->converted);
  EXPECT_TRUE(r.import->mirrored);

  // Read as it is, the same card is refused.
  options.side = ReadSide::Auto;
  const FileReading plain = ReadFile(path, options);
  ASSERT_EQ(plain.cards.size(), 1u);
  EXPECT_EQ(plain.cards[0].outcome, CardReading::Outcome::Rejected);
}

TEST(ProperScan, MirrorKeepsHeadersAndTurnsRows) {
  TempFolder folder;
  const std::string path = folder.File("scan.bmp");
  const std::vector<uint8_t> bytes = punch::PunchPage(OneCard(Pad72("MIRROR 123"), 150, 2.0));
  punch::WriteFileBytes(path, bytes);
  const Trace quiet;
  Scan scan(quiet);
  ASSERT_TRUE(scan.LoadScanFile(path) && scan.CheckScanHeader());
  const std::vector<uint8_t> mirrored = import::MirrorScan(scan);
  ASSERT_EQ(mirrored.size(), bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 62, mirrored.begin()));
  Scan back(quiet);
  back.LoadScanBytes(mirrored);
  ASSERT_TRUE(back.CheckScanHeader());
  for (int32_t y = 0; y < scan.ScanHeight; y += 7)
    for (int32_t x = 0; x < scan.ScanWidth; ++x)
      ASSERT_EQ(back.PixelIsBlack(x, y), scan.PixelIsBlack(scan.ScanWidth - 1 - x, y))
          << x << "," << y;
  // Twice mirrored is the scan itself.
  EXPECT_EQ(import::MirrorScan(back), bytes);
}

}  // namespace
}  // namespace tessaro
