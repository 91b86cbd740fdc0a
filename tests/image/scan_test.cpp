/*
 * Feeds BMP files, sound and damaged, to the scan and checks the verdict, the printed report, the
 * fields it fills and the pixels it decodes. Many tests edit the bytes of a freshly encoded
 * picture and hand them over in memory; the loading tests go through files in a temporary
 * directory. Loading brings in the bytes, and CheckScanHeader then judges and decodes them, so
 * pixel queries belong after the check. ShowFileSize has to be set before loading, ShowHeader
 * before the check.
 */
#include "image/scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/errors.h"
#include "bmp_bytes.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using testing::EncodeBmp;
using testing::Picture;
using testing::PutI32;
using testing::PutU16;
using testing::SetBytes;

class ScanTest : public ::testing::Test {
 protected:
  BufferTrace console;
  Scan scan{console};

  // Clears the console between handing over the bytes and the check, so tests see just the lines
  // that the check writes.
  bool Check(std::vector<uint8_t> bytes) {
    SetBytes(scan, std::move(bytes));
    console.Clear();
    return scan.CheckScanHeader();
  }

  // The process id in the name keeps test programs that run at the same time out of each other's
  // files.
  static std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("tessaro_scan_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }

  // Replaces a file of the same name. The stream is closed as it goes out of scope on return, so
  // the caller can open the path at once.
  static std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = TempDir() / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
};

TEST_F(ScanTest, ProperPictureWritesExactlyTheFourAlwaysLines) {
  EXPECT_TRUE(Check(EncodeBmp(Picture::Filled(100, 7, false), 11811)));
  EXPECT_EQ(console.Lines(),
            (std::vector<std::string>{"Width = 100", "Height = 7", "Horizontal Resolution = 11811",
                                      "Vertical Resolution = 11811"}));
  EXPECT_EQ(scan.ScanWidth, 100);
  EXPECT_EQ(scan.ScanHeight, 7);
  // 14 bytes of file header, 40 of info header and 8 of palette make 62. A row of 100 bits takes
  // four 32-bit words, 16 bytes, and 11811 pixels per metre are 11.811 per millimetre.
  EXPECT_EQ(scan.PixelOffset, 62);
  EXPECT_EQ(scan.RowStride, 16);
  EXPECT_DOUBLE_EQ(scan.ScanResolution, 11.811);
  EXPECT_TRUE(scan.IsProper());
}

TEST_F(ScanTest, HeaderDumpListsEveryFieldInOrder) {
  scan.ShowHeader = true;
  auto bytes = EncodeBmp(Picture::Filled(3, 2, false), 11811);
  PutI32(bytes, 6, 7);  // reserved words: reported, not checked
  ASSERT_TRUE(Check(bytes));
  // The file size 70 is 62 header bytes plus two rows of 4, and "? = 8" shows those 8 bytes. The 7
  // written above turns up in "7 = 0" without failing the check. These 29 lines are the full
  // report whose length the failure tests compare with.
  const std::vector<std::string> expected = {"Main Header:",
                                             "BM = BM",
                                             "70 = 70",
                                             "7 = 0",
                                             "Offset = 62",
                                             "",
                                             "Info Header:",
                                             "40 = 40",
                                             "Width = 3",
                                             "Height = 2",
                                             "1 = 1",
                                             "1 = 1",
                                             "0 = 0",
                                             "Horizontal Resolution = 11811",
                                             "Vertical Resolution = 11811",
                                             "? = 8",
                                             "2/0 = 2",
                                             "2/0 = 2",
                                             "",
                                             "Color Table:",
                                             "0 = 0",
                                             "0 = 0",
                                             "0 = 0",
                                             "0 = 0",
                                             "255 = 255",
                                             "255 = 255",
                                             "255 = 255",
                                             "0 = 0",
                                             "B/W picture OK"};
  EXPECT_EQ(console.Lines(), expected);
}

// Each case breaks one requirement of a proper picture; the report is still
// written in full and ends with the failure line.
struct BadHeaderCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::function<void(std::vector<uint8_t>&)> spoil;
};

class BadHeaderTest : public ScanTest, public ::testing::WithParamInterface<BadHeaderCase> {};

TEST_P(BadHeaderTest, IsNotProperAndReportsInFull) {
  scan.ShowHeader = true;
  // Five rows of 4 bytes after 62 header bytes make 82. Each case spoils this picture; an offset
  // of 66, for example, would need 86 bytes and run out of the file.
  auto bytes = EncodeBmp(Picture::Filled(20, 5, false));
  GetParam().spoil(bytes);
  EXPECT_FALSE(Check(bytes));
  ASSERT_EQ(console.Lines().size(), 29u);
  EXPECT_EQ(console.Lines().back(), "Not a proper B/W picture !!");
  EXPECT_FALSE(scan.IsProper());
  EXPECT_FALSE(scan.PixelIsBlack(0, 0));
}

const BadHeaderCase kBadHeaders[] = {
    {"Signature", [](auto& b) { b[1] = 'A'; }},
    {"PaletteWhiteFirst",
     [](auto& b) {
       // Stored low byte first, the value sets blue, green and red to 255 and the fourth byte to
       // 0, so the two palette entries swap places.
       PutI32(b, 54, 0xFFFFFF);
       PutI32(b, 58, 0);
     }},
    {"PaletteEntry0Reserved", [](auto& b) { b[57] = 1; }},
    {"PaletteEntry1Reserved", [](auto& b) { b[61] = 1; }},
    {"PaletteGrey", [](auto& b) { b[59] = 254; }},
    {"ResolutionsDifferByOne", [](auto& b) { PutI32(b, 42, 11812); }},
    {"SizeFieldTooSmall", [](auto& b) { PutI32(b, 2, static_cast<int64_t>(b.size()) - 1); }},
    {"BytesAppended",
     [](auto& b) {
       // The size field still says 82 while 84 bytes are there. Extra bytes alone pass: with a
       // matching size field the loading test accepts them.
       b.push_back(0);
       b.push_back(0);
     }},
    {"InfoHeaderSize124", [](auto& b) { PutI32(b, 14, 124); }},
    {"TwoPlanes", [](auto& b) { PutU16(b, 26, 2); }},
    {"FourBitsPerPixel", [](auto& b) { PutU16(b, 28, 4); }},
    {"EightBitsPerPixel", [](auto& b) { PutU16(b, 28, 8); }},
    {"TwentyFourBitsPerPixel", [](auto& b) { PutU16(b, 28, 24); }},
    {"RunLengthCompression", [](auto& b) { PutI32(b, 30, 1); }},
    {"BitfieldCompression", [](auto& b) { PutI32(b, 30, 3); }},
    // Bytes that do not hold what the headers promise.
    {"PixelArrayShort",
     [](auto& b) {
       b.pop_back();
       // The size field follows the new length, so the missing last byte of the pixel rows is what
       // fails.
       PutI32(b, 2, static_cast<int64_t>(b.size()));
     }},
    {"OffsetBeyondFile", [](auto& b) { PutI32(b, 10, static_cast<int64_t>(b.size()) + 1); }},
    {"OffsetNegative", [](auto& b) { PutI32(b, 10, -4); }},
    {"OffsetPushesRowsOut", [](auto& b) { PutI32(b, 10, 66); }},
    {"HeightTooLargeForBytes", [](auto& b) { PutI32(b, 22, 0x7FFFFFFF); }},
    {"WidthTooLargeForBytes", [](auto& b) { PutI32(b, 18, 0x7FFFFFFF); }},
    {"WidthTimesHeightOverflows",
     [](auto& b) {
       // 2^20 * 2^12 is 2^32, which wraps to 0 in 32 bits and would make the picture look empty
       // instead of needing 2^29 bytes.
       PutI32(b, 18, 1 << 20);
       PutI32(b, 22, 1 << 12);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadHeaderTest, ::testing::ValuesIn(kBadHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanTest, EqualResolutionsOfZeroPass) {
  // The check asks that both resolutions agree, not that they are set.
  EXPECT_TRUE(Check(EncodeBmp(Picture::Filled(5, 5, false), 0)));
  EXPECT_EQ(scan.ScanResolution, 0.0);
}

TEST_F(ScanTest, StateIsSetEvenWhenNotProper) {
  auto bytes = EncodeBmp(Picture::Filled(33, 4, false), 23622);
  // This one change fails the check, yet the fields are still filled. The stride is still worked
  // out for one bit per pixel: 33 bits take two words, 8 bytes.
  PutU16(bytes, 28, 8);
  EXPECT_FALSE(Check(bytes));
  EXPECT_EQ(scan.ScanWidth, 33);
  EXPECT_EQ(scan.ScanHeight, 4);
  EXPECT_EQ(scan.RowStride, 8);
  EXPECT_DOUBLE_EQ(scan.ScanResolution, 23.622);
}

TEST_F(ScanTest, RowStridePadsToWholeWords) {
  const int32_t widths[] = {1, 8, 31, 32, 33, 64, 65, 100};
  const int32_t strides[] = {4, 4, 4, 4, 8, 8, 12, 16};
  for (size_t i = 0; i < std::size(widths); ++i) {
    Check(EncodeBmp(Picture::Filled(widths[i], 1, false)));
    EXPECT_EQ(scan.RowStride, strides[i]) << "width " << widths[i];
  }
}

TEST_F(ScanTest, PixelIsBlackReadsBottomUpRowsMostSignificantBitFirst) {
  // The bottom row is not its own mirror image and differs from the top one, so swapped rows or
  // reversed bits would show. Eleven pixels also reach into a second byte.
  const Picture p = Picture::FromText({
      "#.........#",
      "...........",
      ".#......##.",
  });
  ASSERT_TRUE(Check(EncodeBmp(p)));
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x)
      EXPECT_EQ(scan.PixelIsBlack(x, y), p.Black(x, y)) << x << "," << y;
  // Outside the picture nothing is black, padding included.
  for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{
           {-1, 0}, {0, -1}, {11, 0}, {12, 2}, {0, 3}, {31, 0}})
    EXPECT_FALSE(scan.PixelIsBlack(x, y)) << x << "," << y;
}

TEST_F(ScanTest, PixelOffsetBehindAGapIsHonoured) {
  const Picture p = Picture::FromText({"#..", ".#.", "..#"});
  // Ten gap bytes between palette and pixels, so the rows start at 62 + 10 = 72.
  auto bytes = EncodeBmp(p, 11811, 10);
  ASSERT_TRUE(Check(bytes));
  EXPECT_EQ(scan.PixelOffset, 72);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(scan.PixelIsBlack(x, y), p.Black(x, y));
}

TEST_F(ScanTest, NegativeHeightIsReadTopDown) {
  auto bytes = EncodeBmp(Picture::Filled(8, 4, true));
  // A negative height marks rows stored from the top. The report prints it as stored, while
  // ScanHeight drops the sign.
  PutI32(bytes, 22, -4);
  EXPECT_TRUE(Check(bytes));
  EXPECT_EQ(console.Lines()[1], "Height = -4");
  EXPECT_EQ(scan.ScanHeight, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_TRUE(scan.PixelIsBlack(x, y));
  EXPECT_FALSE(scan.PixelIsBlack(0, -1));
}

TEST_F(ScanTest, WidthZeroOrNegativeIsAcceptedWithoutPixels) {
  // The smallest 32-bit value is included because its negation does not fit in 32 bits.
  for (int32_t width : {0, -1, -100, std::numeric_limits<int32_t>::min()}) {
    auto bytes = EncodeBmp(Picture::Filled(8, 4, true));
    PutI32(bytes, 18, width);
    EXPECT_TRUE(Check(bytes)) << width;
    EXPECT_FALSE(scan.PixelIsBlack(0, 0));
    EXPECT_TRUE(scan.Pixels().Row(0).empty()) << width;
  }
}

TEST_F(ScanTest, FileShorterThanTheHeadersIsReportedNotRead) {
  const auto full = EncodeBmp(Picture::Filled(20, 5, false));
  // Cut points inside the signature, the headers and the palette; 61 is one byte short of the full
  // 62.
  for (size_t length : {0, 1, 2, 21, 40, 57, 61}) {
    std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(length));
    if (length >= 6) PutI32(bytes, 2, static_cast<int64_t>(length));  // size field right
    scan.ShowHeader = true;
    EXPECT_FALSE(Check(bytes)) << length;
    ASSERT_EQ(console.Lines().size(), 29u);
    EXPECT_EQ(console.Lines().back(), "Not a proper B/W picture !!");
  }
  // Missing bytes read as 0: only the two low bytes of the width are there.
  std::vector<uint8_t> bytes(full.begin(), full.begin() + 20);
  PutI32(bytes, 2, 20);
  // Low byte first: 0x0304 = 3 * 256 + 4 = 772.
  bytes[18] = 0x04;
  bytes[19] = 0x03;
  scan.ShowHeader = false;
  Check(bytes);
  EXPECT_EQ(console.Lines(),
            (std::vector<std::string>{"Width = 772", "Height = 0", "Horizontal Resolution = 0",
                                      "Vertical Resolution = 0", "Not a proper B/W picture !!"}));
}

TEST_F(ScanTest, WidthWhoseDoubledCoordinatesOverflowIsNotProper) {
  // One row of 2^30 pixels: the bytes are all there (128 MiB), but outline
  // coordinates up to twice the width would not fit 32 bits.
  const int32_t width = 1 << 30;
  std::vector<uint8_t> bytes(62 + static_cast<size_t>(width) / 8, 0xFF);
  const auto header = EncodeBmp(Picture::Filled(1, 1, false));
  std::copy(header.begin(), header.begin() + 62, bytes.begin());
  PutI32(bytes, 2, static_cast<int64_t>(bytes.size()));
  // Twice 2^30 is 2^31, one more than a signed 32-bit number holds. The size field and the byte
  // count are right, so the width alone decides.
  PutI32(bytes, 18, width);
  EXPECT_FALSE(Check(std::move(bytes)));
}

TEST_F(ScanTest, LoadReadsFileWholeIncludingExactMultipleOfBlock) {
  // Bytes appended behind the pixels, with the size field set to match.
  for (size_t target : {size_t{70}, size_t{2048}, size_t{4096}, size_t{5000}}) {
    auto bytes = EncodeBmp(Picture::Filled(3, 2, false));
    // The picture itself takes 62 + 2 * 4 = 70 bytes, so the first target adds nothing and the
    // others add filler behind the rows.
    bytes.resize(target, 0xAB);
    PutI32(bytes, 2, static_cast<int64_t>(target));
    const std::string path = WriteFile("whole.bmp", bytes);
    console.Clear();
    ASSERT_TRUE(scan.LoadScanFile(path));
    EXPECT_EQ(scan.ScanFileSize, static_cast<int32_t>(target));
    // Compared before the check, which lets the file's bytes go once it has decoded them.
    EXPECT_EQ(scan.FileBytes(), bytes);
    EXPECT_TRUE(console.Lines().empty());
    EXPECT_TRUE(scan.CheckScanHeader());
  }
}

TEST_F(ScanTest, ShowFileSizePrintsTheSize) {
  scan.ShowFileSize = true;
  const std::string path = WriteFile("size.bmp", EncodeBmp(Picture::Filled(3, 2, false)));
  ASSERT_TRUE(scan.LoadScanFile(path));
  EXPECT_EQ(console.Lines(), std::vector<std::string>{"70"});
}

TEST_F(ScanTest, MissingFileKeepsThePreviousScan) {
  const std::string path = WriteFile("kept.bmp", EncodeBmp(Picture::Filled(3, 2, true)));
  ASSERT_TRUE(scan.LoadScanFile(path));
  ASSERT_TRUE(scan.CheckScanHeader());
  console.Clear();
  const std::string missing = (TempDir() / "no such file.bmp").string();
  // A missing file is reported and answered with false; the directory and the locked file in the
  // next test throw instead.
  EXPECT_FALSE(scan.LoadScanFile(missing));
  EXPECT_EQ(console.Lines(), std::vector<std::string>{missing + ": does Not exist"});
  EXPECT_EQ(scan.ScanFileSize, 70);
  EXPECT_TRUE(scan.IsProper());
  EXPECT_TRUE(scan.PixelIsBlack(2, 1));
}

TEST_F(ScanTest, DirectoryOrUnreadableFileRaisesIoError) {
  const auto dir = TempDir() / "a directory";
  std::filesystem::create_directories(dir);
  EXPECT_THROW(scan.LoadScanFile(dir.string()), IoError);
  EXPECT_FALSE(scan.IsProper());

  if (::geteuid() != 0) {  // root reads everything
    const std::string path = WriteFile("locked.bmp", EncodeBmp(Picture::Filled(3, 2, false)));
    ::chmod(path.c_str(), 0);
    EXPECT_THROW(scan.LoadScanFile(path), IoError);
  }
}

TEST_F(ScanTest, ReleaseEmptiesTheBytes) {
  ASSERT_TRUE(Check(EncodeBmp(Picture::Filled(3, 2, true))));
  // Release drops the decoded pixels as well as the file's bytes, and pixel queries then find
  // nothing black.
  scan.Release();
  EXPECT_TRUE(scan.FileBytes().empty());
  EXPECT_TRUE(scan.Pixels().Empty());
  EXPECT_FALSE(scan.PixelIsBlack(0, 0));
}

}  // namespace
}  // namespace tessaro
