// The scan source both fronts open files with: a picture that is not a
// proper scan comes out imported and ready for the pipeline, the window's
// way (a pipeline of its own, then Process and a click) included; files
// that cannot be read give one error type with their kind.
#include "reading/scan_source.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/errors.h"
#include "testsupport/import_fixture.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using namespace testing;

// The reading is compared as a whole string, so the expected text goes through Pad72 as well.
const std::string kText = Pad72("OPENED AS THE WINDOW OPENS IT");

// Follows the window's path step by step: the source fills the pipeline's scan, the cards are
// traced, and a point inside the card picks the one to read. Each step needs the one before it.
TEST(ScanSource, PngIsImportedIntoThePipelinesScanAndReadAsAClickReadsIt) {
  TempFolder folder;
  const std::string path = folder.File("card.png");
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  const punch::PageSpec page = OneCard(kText, 150);
  punch::WriteFileBytes(path, punch::EncodePicture(punch::RenderCoverage(page), spec));

  BufferConsole console;
  RunLog log(console, [] { return 0; });
  ConsoleTrace trace{console, log};
  ReadingPipeline pipeline(trace);
  pipeline.SetCodeTableName(CodeTablePath());
  ScanSource source(trace, {});
  // The pipeline lends its own Scan to the callback, so the imported picture lands where tracing
  // will look for it. What the import did is asked of the source afterwards, through Done().
  pipeline.LoadScan([&](Scan& scan) { source.Open(path, scan); });
  EXPECT_TRUE(pipeline.GetScan().IsProper());
  EXPECT_TRUE(source.Done().converted);
  EXPECT_FALSE(source.Done().mirrored);
  EXPECT_EQ(source.Done().report.format, "PNG");

  ASSERT_TRUE(pipeline.TraceAndIdentify()) << console.Text();
  // Millimetres on the page become pixels at 150 dpi: 25.4 mm gives 150 pixels.
  const RealPoint centre{page.cards[0].centreXmm * 150 / 25.4,
                         page.cards[0].centreYmm * 150 / 25.4};
  const int32_t card = pipeline.CardAt(centre);
  // CardAt answers 0 when no card lies at the point, so the test stops here instead of reading a
  // card that is not there.
  ASSERT_NE(card, 0);
  const CardReading r = pipeline.ReadCard(card);
  EXPECT_EQ(r.outcome, CardReading::Outcome::Decoded);
  EXPECT_EQ(r.text, kText);
}

// Covers three ways to fail: nothing at the path, something there that is no file, and a file
// whose bytes are no picture. Both the kind and the exact message are checked.
TEST(ScanSource, FilesThatCannotBeReadGiveTheirKind) {
  TempFolder folder;
  const std::string garbage = folder.File("garbage.png");
  punch::WriteFileBytes(garbage, std::vector<uint8_t>(100, 0x55));
  const std::string directory = folder.File("directory.bmp");
  std::filesystem::create_directory(directory);
  struct Case {
    const char* what;
    std::string file;
    ReadError::Kind kind;
    std::string message;
  } cases[] = {
      {"missing", folder.File("missing.bmp"), ReadError::Kind::Missing, "does Not exist"},
      {"a directory", directory, ReadError::Kind::Unreadable, directory + ": Is a directory"},
      {"no picture", garbage, ReadError::Kind::Undecodable,
       "cannot decode the picture (BMP, PNG, TIFF, JPEG or PNM expected)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Scan and source are made anew for each case, so the checks after the catch cannot see the
    // state of an earlier one.
    const Trace console;
    Scan scan(console);
    ScanSource source(console, {});
    try {
      source.Open(c.file, scan);
      // Reached only when Open returns without throwing. It does not end the test, so the checks
      // below still run.
      ADD_FAILURE() << "opened";
    } catch (const ReadError& e) {
      EXPECT_EQ(e.GetKind(), c.kind);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // A failed open must leave no half-filled scan behind and must not report a conversion.
    EXPECT_FALSE(scan.IsProper());
    EXPECT_FALSE(source.Done().Changed());
  }
}

}  // namespace
}  // namespace tessaro
