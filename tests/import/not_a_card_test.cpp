// Pictures that hold no card: whatever the import makes of them, the reader
// must say so, and never crash or give text.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "image/trace_budget.h"
#include "testsupport/import_fixture.h"
#include "testsupport/no_card_pictures.h"

namespace tessaro {
namespace {

using namespace testing;

// One picture without a card. Rows that leave out the last field expect kNoCardMessage, so a new
// row needs a message only when the reader should stop for another reason, as the noise row does.
struct NotACard {
  const char* name;
  punch::PictureFormat format;
  int32_t width, height;
  // Gives the picture's value at a pixel. It is a plain function pointer, so a lambda that
  // captures cannot stand here.
  double (*value)(int32_t, int32_t);
  // What the reader says: no card, or for noise that its pieces are far too
  // many for a page of cards (the trace stops there).
  const char* message = kNoCardMessage;
};

const NotACard kPictures[] = {
    {"ChartPng", punch::PictureFormat::Png, 1600, 1100, &Chart},
    {"ChartJpeg", punch::PictureFormat::Jpeg, 1600, 1100, &Chart},
    {"AllWhitePng", punch::PictureFormat::Png, 1240, 1754, &AllWhite},
    {"NoisePng", punch::PictureFormat::Png, 900, 700, &Noise, kTooManyPiecesMessage},
};

// GoogleTest finds this by overload and prints the case's name in its messages instead of the
// struct's raw bytes.
void PrintTo(const NotACard& c, std::ostream* os) { *os << c.name; }

class NotACardPicture : public ::testing::TestWithParam<NotACard> {};

TEST_P(NotACardPicture, IsNoPunchcard) {
  const NotACard& c = GetParam();
  punch::PictureSpec spec;
  spec.format = c.format;
  spec.look.grey = true;
  spec.look.whiteGround = false;
  TempFolder folder;
  // The name has no extension, so only the bytes can tell PNG from JPEG.
  const std::string path = folder.File("picture");
  punch::WriteFileBytes(
      path, punch::EncodePicture(HandMadeCoverage(c.width, c.height, 150.0, c.value), spec));

  // The same file is read once for each side setting: asking for the back or the front must not
  // bring out a card that Auto does not find.
  for (ReadSide side : {ReadSide::Auto, ReadSide::Back, ReadSide::Front}) {
    ScanReadOptions options;
    options.side = side;
    const FileReading r = ReadFile(path, options);
    EXPECT_TRUE(r.cards.empty()) << r.console;
    // ASSERT, because the next lines index failures[0], which an empty list does not have.
    ASSERT_EQ(r.failures.size(), 1u) << r.console;
    EXPECT_EQ(r.failures[0].first, c.message);
    EXPECT_EQ(r.failures[0].second, ScanFailure::NoCard);
    // The import itself succeeds here: the picture is decoded and converted, and the refusal is
    // NoCard. A file that cannot be decoded gives BadScan and no import at all.
    ASSERT_TRUE(r.import.has_value());
    EXPECT_TRUE(r.import->converted);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, NotACardPicture, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotACardPicture, AllWhitePageHasNoRegionToMeasure) {
  TempFolder folder;
  const std::string path = folder.File("white.png");
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  // With no resolution from the file and no region to measure one from, the import must report the
  // source as None.
  spec.fileDpi = 0;
  punch::WriteFileBytes(path,
                        punch::EncodePicture(HandMadeCoverage(300, 200, 150.0, &AllWhite), spec));
  const FileReading r = ReadFile(path);
  ASSERT_TRUE(r.import.has_value());
  EXPECT_TRUE(r.import->report.inverted);
  // Compared exactly, since the area must be zero and not merely small.
  EXPECT_EQ(r.import->report.regionArea, 0.0);
  EXPECT_EQ(r.import->report.source, import::ResolutionSource::None);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].first, kNoCardMessage);
}

TEST(NotACardPicture, UndecodableFileIsABadScan) {
  TempFolder folder;
  struct Bytes {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Begins as a PNG but ends right after the name of its first chunk, before any picture data.
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                    0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  const Bytes files[] = {
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ' ', 'p', 'i', 'c'}},
      {"short", {'B', 'M'}},
      {"empty", {}},
      {"truncated png", png},
  };
  for (const Bytes& f : files) {
    SCOPED_TRACE(f.name);
    // Each case overwrites the same file, so the trace above is what names the failing one.
    const std::string path = folder.File("bad");
    punch::WriteFileBytes(path, f.bytes);
    const FileReading r = ReadFile(path);
    EXPECT_TRUE(r.cards.empty());
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].second, ScanFailure::BadScan);
    EXPECT_FALSE(r.import.has_value());
  }
}

}  // namespace
}  // namespace tessaro
