// Hostile and huge pictures, odd names and odd command lines: every one ends
// in a clear refusal within bounded memory and time, never a crash, and no
// input is ever harmed. Every fixture is small: the huge pictures are small
// files that only declare a huge size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "image/trace_budget.h"
#include "reading/json_text.h"
#include "testsupport/import_fixture.h"
#include "testsupport/no_card_pictures.h"

namespace tessaro {
namespace {

using namespace testing;

// Builds awkward inputs, many of them byte by byte, and sends them in by three ways: ReadFile and
// ReadScans in this process, and the built programs through a shell. Several builders write
// headers that declare far more pixels than the bytes behind them hold, so a reader that allocated
// by the header would run out of memory or time, where the tests expect one failure with a named
// reason. Later tests damage the code table, point outputs at inputs and limit memory. Where an
// input must survive, its bytes are read before and after and compared.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the file is complete when this
// returns. An existing file is replaced.
void WriteString(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The checksum PNG uses, worked out bit by bit without a table.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : bytes) {
    crc ^= static_cast<uint8_t>(ch);
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores its numbers with the high byte first: 46000 is 0xB3B0 and becomes 00 00 B3 B0. The
// braces build a string of exactly four characters, zero bytes included.
std::string BigEndian32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers type and data. Both are correct
// here, so a refusal comes from the declared size and not from a broken chunk.
std::string PngChunk(const std::string& type, const std::string& data) {
  return BigEndian32(static_cast<uint32_t>(data.size())) + type + data +
         BigEndian32(Crc32(type + data));
}

// A PNG that declares width x height grey pixels and holds a few bytes of them.
std::string PngBomb(uint32_t width, uint32_t height) {
  // The explicit length 5 keeps the zero bytes, at which a plain literal would end. With the two
  // sizes of four bytes this makes the 13 bytes of a PNG header chunk.
  const std::string header =
      BigEndian32(width) + BigEndian32(height) + std::string("\x08\0\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
         PngChunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
         PngChunk("IEND", "");
}

// A real small JPEG whose frame header is then made to declare width x height.
std::string JpegBomb(uint16_t width, uint16_t height) {
  // The sizes are 16-bit because that is all a JPEG frame header can hold; 46000 fits below 65535.
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Jpeg;
  const std::vector<uint8_t> small =
      punch::EncodePicture(HandMadeCoverage(64, 48, 150.0, &AllWhite), spec);
  std::string bytes(small.begin(), small.end());
  // Begins after the two-byte start marker. The bound leaves room for the last byte changed, at i
  // + 8.
  for (size_t i = 2; i + 9 < bytes.size(); ++i) {
    const auto marker = static_cast<uint8_t>(bytes[i + 1]);
    // 0xC0 opens a baseline frame and 0xC2 a progressive one. Two bytes of length and one of
    // precision follow the marker, which puts the height at i + 5 and the width after it at i + 7.
    if (static_cast<uint8_t>(bytes[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      bytes[i + 5] = static_cast<char>(height >> 8);
      bytes[i + 6] = static_cast<char>(height);
      bytes[i + 7] = static_cast<char>(width >> 8);
      bytes[i + 8] = static_cast<char>(width);
      return bytes;
    }
  }
  // Marks the test as failed but still returns the unchanged picture, since the function has to
  // return a value.
  ADD_FAILURE() << "no frame header in the JPEG";
  return bytes;
}

// A lossless WebP that declares width x height (at most 16384 each) and holds
// nothing of them.
std::string WebpBomb(uint32_t width, uint32_t height) {
  // Each side is stored less one in 14 bits, which is where the limit of 16384 comes from. For
  // 16383 x 16383 both fields are 0x3FFE and the word is 0x0FFFBFFE, written low byte first as FE
  // BF FF 0F.
  const uint32_t bits = (width - 1) | ((height - 1) << 14);
  std::string vp8l = "\x2f" + std::string(1, static_cast<char>(bits)) +
                     static_cast<char>(bits >> 8) + static_cast<char>(bits >> 16) +
                     static_cast<char>(bits >> 24) + std::string(20, '\0');
  auto little32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const std::string riff = "WEBPVP8L" + little32(static_cast<uint32_t>(vp8l.size())) + vp8l;
  // The outer size counts everything after itself, beginning with the letters WEBP: 8 letters, 4
  // bytes of size and 25 of data make 37.
  return "RIFF" + little32(static_cast<uint32_t>(riff.size())) + riff;
}

// A proper two-colour BMP header of width x height with the pixel rows it needs.
std::string ProperBmp(int32_t width, int32_t height) {
  // BMP rows are padded to a multiple of 4 bytes. A width of 100001 needs 100032 / 32 = 3126
  // words, so 12504 bytes. The 64-bit type keeps stride * height from overflowing.
  const int64_t stride = (static_cast<int64_t>(width) + 31) / 32 * 4;
  // The 62 bytes before the pixels are the file header of 14, the info header of 40 and two
  // palette entries of 4 each.
  std::vector<uint8_t> b(static_cast<size_t>(62 + stride * height), 0);
  auto put = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()));
  put(10, 62);
  put(14, 40);
  put(18, static_cast<uint32_t>(width));
  put(22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = 1;
  // Pixels per metre, across here and down in the next line: 5906 is 150 dpi rounded.
  put(38, 5906);
  put(42, 5906);
  // The second palette entry becomes white and the first stays black, so the zeroed pixels are all
  // black.
  put(58, 0xFFFFFF);
  return std::string(b.begin(), b.end());
}

struct Bomb {
  const char* name;
  std::string bytes;
  const char* limit;  // what the message names
};

TEST(HugePictures, AreRefusedFromTheirHeaderNamingTheLimit) {
  // Each size breaks one limit alone. 46000 x 46000 is 2116 million pixels with sides below
  // 100000; 200000 x 1 has few pixels but too long a side. 16383 x 16383 is 268 million pixels,
  // within both limits, so the WebP can be refused only for its format.
  const Bomb bombs[] = {
      {"png-46000.png", PngBomb(46000, 46000), "over the pixel limit of 300000000"},
      {"png-wide.png", PngBomb(200000, 1), "over the largest side of 100000 pixels"},
      {"pgm-46000.pgm", "P5\n46000 46000\n255\n" + std::string(100, '\x80'),
       "over the pixel limit"},
      {"jpeg-46000.jpg", JpegBomb(46000, 46000), "over the pixel limit"},
      {"bmp-wide.bmp", ProperBmp(100001, 1), "over the largest side of 100000 pixels"},
      // Within the limits, but no format the import is for: never decoded.
      {"webp-16383.webp", WebpBomb(16383, 16383), "expected): WebP"},
  };
  TempFolder folder;
  for (const Bomb& bomb : bombs) {
    const std::string path = folder.File(bomb.name);
    WriteString(path, bomb.bytes);
    const auto start = std::chrono::steady_clock::now();
    const FileReading r = ReadFile(path);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Exactly one failure is required before its message and kind are looked at, because the index
    // below would otherwise reach past an empty list.
    ASSERT_EQ(r.failures.size(), 1u) << bomb.name << r.console;
    EXPECT_NE(r.failures[0].first.find(bomb.limit), std::string::npos)
        << bomb.name << ": " << r.failures[0].first;
    EXPECT_EQ(r.failures[0].second, ScanFailure::BadScan) << bomb.name;
    // A generous bound for reading a header, there to catch a reader that sets out to allocate or
    // decode the declared pixels first.
    EXPECT_LT(seconds, 1.0) << bomb.name;
  }
}

TEST(HugePictures, APersonMayRaiseThePixelLimit) {
  TempFolder folder;
  const std::string path = folder.File("card.png");
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  punch::WriteFileBytes(
      path, punch::EncodePicture(punch::RenderCoverage(OneCard(Pad72("LIMIT"), 150)), spec));
  ScanReadOptions options;
  // Both limits used here lie below the default of 300000000, so the outcomes differ only if the
  // option takes the default's place. The card alone is some 1106 pixels wide, which puts the
  // picture far over 1000.
  options.limits.maxPixels = 1000;
  FileReading r = ReadFile(path, options);
  ASSERT_EQ(r.failures.size(), 1u);
  // The space after 1000 keeps a longer number that merely begins with these digits from matching.
  EXPECT_NE(r.failures[0].first.find("over the pixel limit of 1000 "), std::string::npos);
  options.limits.maxPixels = 4000000;
  r = ReadFile(path, options);
  EXPECT_EQ(r.Texts(), std::vector<std::string>{Pad72("LIMIT")}) << r.console;
}

TEST(HugePictures, AFileOverTheSizeLimitIsNotRead) {
  TempFolder folder;
  const std::string path = folder.File("sparse.bmp");
  // A sparse file: large, but nothing on disk and nothing read.
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 3 * 2^29 is 1610612736, the size the message has to name.
  ASSERT_EQ(::ftruncate(fd, off_t{3} << 29), 0);  // 1.5 GiB
  ::close(fd);
  const FileReading r = ReadFile(path);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_NE(r.failures[0].first.find("file too large: 1610612736 bytes, over the file size limit"),
            std::string::npos)
      << r.failures[0].first;
  EXPECT_EQ(r.failures[0].second, ScanFailure::BadScan);
}

// Opening a pipe for reading blocks until a writer comes, and none ever does here, so the kind of
// file has to be checked before it is opened. A wrong order would hang the test instead of failing
// it.
TEST(OddFiles, AScanThatIsAPipeIsRefusedWithoutWaiting) {
  TempFolder folder;
  const std::string fifo = folder.File("scan.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const FileReading r = ReadFile(fifo);  // would wait for a writer if it were opened
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].first, fifo + ": not a regular file");
  EXPECT_EQ(r.failures[0].second, ScanFailure::BadScan);
}

// Each pixel differs from its neighbours on all four sides, so the 480000 pixels fall into
// single-pixel squares that meet only at their corners, 240000 of each tone. Following every one
// would take far too long for a picture without a card.
TEST(NoisePictures, StopAtTheTraceBudget) {
  TempFolder folder;
  const std::string path = folder.File("checkerboard.png");
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  punch::WriteFileBytes(
      path, punch::EncodePicture(
                HandMadeCoverage(800, 600, 150.0,
                                 [](int32_t x, int32_t y) { return (x + y) % 2 ? 1.0 : 0.0; }),
                spec));
  const FileReading r = ReadFile(path);
  ASSERT_EQ(r.failures.size(), 1u);
  EXPECT_EQ(r.failures[0].first, kTooManyPiecesMessage);
  // The picture itself decodes properly, so giving up on the trace counts as "no card" and not as
  // a bad scan.
  EXPECT_EQ(r.failures[0].second, ScanFailure::NoCard);
}

// A picture found by fuzzing: its card-shaped region is so far from a
// parallelogram that the straightening map sends part of the straight
// picture billions of pixels beyond the original. Those points take the
// edge's tone; nothing overflows (the sanitizer build checks).
TEST(OddFiles, AStraighteningThatReachesFarBeyondThePictureStaysInside) {
  // The second picture's fitted corners gave a straight picture of 1.7 GB.
  for (const char* name : {"perspective-far-corner.bmp", "straight-picture-too-large.bin"}) {
    const std::string path = std::string(TESSARO_SOURCE_DIR) + "/tests/data/fuzz/" + name;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // A missing data file would read as empty and might then pass as a refused picture.
    ASSERT_GT(bytes.size(), 100u) << path;
    // Two endings are accepted: an import that left the picture unstraightened, or a TessaroError.
    // An exception of another type escapes the handler and fails the test.
    try {
      const import::ImportedPicture picture = import::ImportPicture(bytes, import::ImportOptions{});
      EXPECT_FALSE(picture.report.straightened) << name;
    } catch (const TessaroError&) {
      // refused is fine too: what matters is no runaway size or arithmetic
    }
  }
}

// --- The command-line reader ---

struct ReaderRun {
  int status = 0;
  std::string out, err;
};

ReaderRun Read(ReadOptions options) {
  // Only an empty name is filled in, so a test can pass a damaged or missing table of its own.
  if (options.codeTable.empty()) options.codeTable = CodeTablePath();
  std::ostringstream out, err;
  ReaderRun run;
  run.status = ReadScans(options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Writes the same kind of BMP whatever extension the name has; one test below relies on this to
// call a scan x-1.png.
std::string WriteCard(const TempFolder& folder, const std::string& name, const std::string& text) {
  const std::string path = folder.File(name);
  punch::WriteFileBytes(path, punch::PunchPage(OneCard(Pad72(text), 150)));
  return path;
}

TEST(Json, NamesThatAreNotUtf8AreWrittenWithReplacementsAndAsGiven) {
  TempFolder folder;
  // Neither 0xE9 before a hyphen nor 0xFF is valid UTF-8. The file system has to accept such bytes
  // in a name, as those of Linux commonly do.
  const std::string name = folder.File("caf\xe9-\xff.bmp");
  std::filesystem::copy_file(WriteCard(folder, "card.bmp", "LATIN"), name);
  ReadOptions options;
  options.json = true;
  // The second file does not exist, so the error object is checked for the same treatment of its
  // name.
  options.scans = {name, folder.File("gone-\xe9.bmp")};
  const ReaderRun run = Read(options);
  EXPECT_EQ(run.status, kReadBadScan) << run.err;
  std::istringstream lines(run.out);
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(objects.size(), 2u) << run.out;
  EXPECT_EQ(objects[0]["text"], Pad72("LATIN"));
  // Each bad byte turns into the three bytes of the replacement character, so different names can
  // look alike here. The file_bytes member keeps them apart by spelling the bytes as backslash, x
  // and two hex digits.
  EXPECT_EQ(objects[0]["file"], folder.File("caf\xef\xbf\xbd-\xef\xbf\xbd.bmp"));
  EXPECT_EQ(objects[0]["file_bytes"], folder.File("caf\\xe9-\\xff.bmp"));
  EXPECT_EQ(objects[1]["error"], "does Not exist");
  EXPECT_EQ(objects[1]["file_bytes"], folder.File("gone-\\xe9.bmp"));
}

TEST(Json, ProperNamesGetNoExtraMember) {
  EXPECT_TRUE(IsUtf8("plain ascii"));
  // Valid sequences of two, three and four bytes.
  EXPECT_TRUE(IsUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x83\x8f"));
  // In order: a lead byte alone, a cut sequence, an overlong form, a surrogate, a code point above
  // U+10FFFF, and a byte that UTF-8 never uses.
  for (const char* bad : {"\xe9", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff"})
    EXPECT_FALSE(IsUtf8(bad)) << EscapeBytes(bad);
  // The backslash itself is doubled, so an escaped name can be turned back into its bytes without
  // confusion with a real backslash.
  EXPECT_EQ(EscapeBytes("a\\b\x01\xe9"), "a\\\\b\\x01\\xe9");
  nlohmann::json j;
  SetFileName(j, "caf\xc3\xa9.bmp");
  EXPECT_FALSE(j.contains("file_bytes"));
}

// The shipped table with character entry 11 (the letter A) changed.
std::string TableWithCharacterA(const TempFolder& folder, const std::string& replacement) {
  std::istringstream in(Slurp(CodeTablePath()));
  std::string text;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Replaces the one byte at index 15 of the twelfth line. A longer replacement pushes the rest
    // of that line to the right, which the damage test uses on purpose. The file written is
    // table.tex each time, so a second call in the same folder overwrites the first table.
    if (++number == 12) line = line.substr(0, 15) + replacement + line.substr(16);
    text += line + "\n";
  }
  const std::string path = folder.File("table.tex");
  WriteString(path, text);
  return path;
}

TEST(CodeTable, Latin1CharactersAreReadAndWrittenSafely) {
  TempFolder folder;
  ReadOptions options;
  options.scans = {WriteCard(folder, "a.bmp", "AB")};
  options.codeTable = TableWithCharacterA(folder, "\xc4");  // Latin-1 A umlaut
  // Plain output passes the table's byte through as it is: one byte for A, then B and its padding
  // cut to 71, which makes 72 characters again.
  EXPECT_EQ(Read(options).out, "\xc4" + Pad72("B").substr(0, 71) + "\n");
  options.json = true;
  const ReaderRun run = Read(options);
  EXPECT_EQ(run.status, kReadOk);
  // A lone 0xC4 is not UTF-8, so in JSON it becomes a replacement character of three bytes, and
  // the first four bytes are that and the B. The expected literal is split because a B directly
  // after \xbd would be read as another hex digit.
  EXPECT_EQ(nlohmann::json::parse(run.out)["text"].get<std::string>().substr(0, 4),
            "\xef\xbf\xbd"
            "B");
}

TEST(CodeTable, DamageIsStatusFourAndNeverAShift) {
  TempFolder folder;
  const std::string scan = WriteCard(folder, "a.bmp", "AB");
  std::string random(100000, '\0');
  uint32_t h = 12345;
  // A fixed seed gives the same bytes in every run. The unsigned product wraps by definition, and
  // the top byte is taken because the low bits of such a generator repeat quickly.
  for (char& c : random) c = static_cast<char>((h = h * 1103515245u + 12345u) >> 24);
  std::string badMarks = Slurp(CodeTablePath());
  // The match begins at the line break, so adding 20 lands on index 19 of the line that starts
  // with 12.
  badMarks[badMarks.find("\n12") + 20] = 'X';
  const std::pair<const char*, std::string> tables[] = {
      {"a UTF-8 character in the character line", Slurp(TableWithCharacterA(folder, "\xc3\x84"))},
      {"a row line with another mark", badMarks},
      {"100 KB of random bytes", random},
  };
  for (const auto& [what, bytes] : tables) {
    const std::string path = folder.File("damaged.tex");
    WriteString(path, bytes);
    ReadOptions options;
    options.scans = {scan};
    options.codeTable = path;
    const ReaderRun run = Read(options);
    EXPECT_EQ(run.status, kReadCodeTable) << what;
    // No text at all may appear: a table that is wrong in one place could otherwise yield cards
    // with plausible but shifted characters.
    EXPECT_EQ(run.out, "") << what;
    EXPECT_NE(run.err.find("with supposed punchcard specifications"), std::string::npos) << what;
  }
}

TEST(CodeTable, APipeIsRefusedWithoutWaiting) {
  TempFolder folder;
  const std::string fifo = folder.File("table.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ReadOptions options;
  options.scans = {WriteCard(folder, "a.bmp", "AB")};
  // The scan is good, so the status shows that the table alone stopped the run.
  options.codeTable = fifo;
  const ReaderRun run = Read(options);
  EXPECT_EQ(run.status, kReadCodeTable);
  EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(CodeTable, ATableReadOnceServesEveryCard) {
  // The reader reads its table before the first scan and hands it to every
  // scan; the file is not opened again.
  TempFolder folder;
  ScanReadOptions options;
  // The table swaps A for Q, so a card punched AB reads QB only if this table is the one in use.
  options.table =
      std::make_shared<const CodeTableFile>(ReadCodeTableFile(TableWithCharacterA(folder, "Q")));
  // This file does not exist, so a scan that went back to it could not produce the expected text.
  options.codeTable = folder.File("no such table");
  for (const char* name : {"a.bmp", "b.bmp"}) {
    const FileReading r = ReadFile(WriteCard(folder, name, "AB"), options);
    EXPECT_EQ(r.Texts(), std::vector<std::string>{Pad72("QB")}) << r.console;
  }
}

TEST(Outputs, NeverLandOnAnInput) {
  TempFolder folder;
  // The name is the one a numbered drawing x.png gets for its first scan. The third case gives two
  // scans so that drawings are numbered and the clash arises without the user having typed the
  // scan's name.
  const std::string scan = WriteCard(folder, "x-1.png", "KEEP");
  const std::string other = WriteCard(folder, "y.bmp", "KEEP");
  const std::string table = folder.File("table.tex");
  std::filesystem::copy_file(CodeTablePath(), table);
  const std::string before = Slurp(scan), tableBefore = Slurp(table);
  // The folder has to exist for sub/../x-1.png to lead to the scan. Comparing the two spellings as
  // text would miss that they are one file.
  std::filesystem::create_directory(folder.File("sub"));
  struct Case {
    const char* what;
    std::string drawing, log;
    std::vector<std::string> scans;
  };
  const Case cases[] = {
      {"--drawing is the scan", scan, "", {scan}},
      {"--drawing through another spelling", folder.File("sub/../x-1.png"), "", {scan}},
      {"a numbered drawing is the scan", folder.File("x.png"), "", {scan, other}},
      {"--log is the scan", "", scan, {scan}},
      {"--log is the code table", "", table, {scan}},
  };
  for (const Case& c : cases) {
    ReadOptions options;
    options.scans = c.scans;
    options.drawing = c.drawing;
    options.log = c.log;
    options.codeTable = table;
    const ReaderRun run = Read(options);
    EXPECT_EQ(run.status, kReadBadScan) << c.what;
    // Empty output shows that the run is refused before a card is read, not after the damage is
    // done.
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_NE(run.err.find("is the same file as"), std::string::npos) << c.what << run.err;
  }
  // Checked after all the cases, so a write by one of them would show here even if its status was
  // right.
  EXPECT_EQ(Slurp(scan), before);
  EXPECT_EQ(Slurp(table), tableBefore);
}

// --- The programs ---

struct Program {
  int status;
  std::string out, err;
};

// The prefix goes in front of the command in the same shell, so a limit set there holds for the
// program and ends with that shell. Arguments are not quoted, so paths must be free of spaces.
Program RunProgram(const TempFolder& folder, const std::string& program,
                   const std::string& arguments, const std::string& prefix = "") {
  const std::string out = folder.File("stdout"), err = folder.File("stderr");
  const std::string command = prefix + std::string(TESSARO_BINARY_DIR) + "/bin/" + program + " " +
                              arguments + " >" + out + " 2>" + err;
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

TEST(Programs, ImportNeverReplacesItsInput) {
  TempFolder folder;
  const std::string in = WriteCard(folder, "in.bmp", "KEEP");
  const std::string before = Slurp(in);
  const Program p = RunProgram(folder, "tessaro-import", in + " " + in);
  // A clash of names counts as a bad command line, status 2, unlike the status 1 of an import that
  // fails on its files.
  EXPECT_EQ(p.status, 2);
  EXPECT_NE(p.err.find("is the same file as IN"), std::string::npos) << p.err;
  EXPECT_EQ(Slurp(in), before);
}

TEST(Programs, BadCommandLinesEndWithStatusTwoNamingTheOption) {
  TempFolder folder;
  const std::string in = WriteCard(folder, "in.bmp", "KEEP");
  const std::string out = folder.File("out.bmp");
  struct Case {
    const char* program;
    std::string arguments;
    const char* named;
  };
  // The values cover numbers out of range, text where a number belongs, an unknown word for a
  // known option, and an unknown option.
  const Case cases[] = {
      {"tessaro-import", "--dpi 1e-9 " + in + " " + out, "--dpi"},
      {"tessaro-import", "--threshold 300 " + in + " " + out, "--threshold"},
      {"tessaro-import", "--max-pixels 0 " + in + " " + out, "--max-pixels"},
      {"tessaro-read", "--side sideways " + in, "--side"},
      {"tessaro-read", "--bogus " + in, "--bogus"},
      {"tessaro-read", "--dpi 0.01 " + in, "--dpi"},
      {"tessaro-punch", "--dpi x " + out, "--dpi"},
  };
  for (const Case& c : cases) {
    const Program p = RunProgram(folder, c.program, c.arguments);
    EXPECT_EQ(p.status, 2) << c.program << " " << c.arguments << ": " << p.err;
    EXPECT_NE(p.err.find(c.named), std::string::npos) << p.err;
    // The import and punch cases name this file as their output, and the command line has to be
    // rejected before it is created.
    EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
  }
}

TEST(Programs, DecoderMessagesStayInOurOneLine) {
  TempFolder folder;
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  const std::vector<uint8_t> png =
      punch::EncodePicture(punch::RenderCoverage(OneCard(Pad72("CUT"), 150)), spec);
  const std::string cut = folder.File("cut.png");
  // Half the file keeps a valid beginning, so the decoder sets to work and fails on the way.
  WriteString(cut, std::string(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
  const std::string bad = folder.File("bad.jpg");
  // 64 x 48 is the picture's true size, so the header stays right and the damage is the cut after
  // 200 bytes.
  WriteString(bad, JpegBomb(64, 48).substr(0, 200));
  // Two threads: a line the front writes while the other thread decodes
  // stays on standard error too.
  const Program p = RunProgram(folder, "tessaro-read", "-j 2 " + cut + " " + bad);
  EXPECT_EQ(p.status, 2);
  // One line per file, each beginning with the file's name, then the batch's
  // summary line.
  std::istringstream lines(p.err);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  // libpng and libjpeg print their own messages to standard error unless told otherwise; one such
  // line would raise the count above three. The checks below also require the order of the command
  // line, although two threads are at work.
  ASSERT_EQ(got.size(), 3u) << p.err;
  EXPECT_EQ(got[0].rfind(cut + ": ", 0), 0u) << got[0];
  EXPECT_EQ(got[1].rfind(bad + ": ", 0), 0u) << got[1];
  EXPECT_EQ(got[2].rfind("tessaro-read: 2 files, ", 0), 0u) << got[2];
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A 1-bit PNG of 12000 x 12000 pixels: 12 KB on disk, 144 MB once grey.
void WriteBlankPng(const std::string& path, uint32_t side) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where setjmp then returns a value other
  // than zero. The write structures have to be freed here, since the normal path below is never
  // reached.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // FAIL returns from the function, which gtest allows only where the return type is void.
    FAIL() << "PNG write failed";
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Eight pixels share a byte, rounded up: 12000 pixels take 1500 bytes. The same blank row is
  // written for each line, so the whole picture is never held in memory here.
  std::vector<png_byte> row((side + 7) / 8, 0);
  for (uint32_t y = 0; y < side; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

TEST(Programs, OutOfMemoryIsAFailureOfThatScanAndTheBatchGoesOn) {
  // The address sanitizer reserves a vast range of addresses at start, so a program built with it
  // could not even begin under the limit below.
  if (kSanitized) GTEST_SKIP() << "a memory limit cannot be set under the address sanitizer";
  TempFolder folder;
  const std::string big = folder.File("big.png");
  // 144 million pixels are under the limit of 300 million, so the header check lets the picture
  // through and the failure has to come from memory. The shell's limit of 200000 KiB is about 205
  // MB for the whole program, too little for 144 MB of grey pixels and the work on them.
  WriteBlankPng(big, 12000);
  const std::string card = WriteCard(folder, "card.bmp", "AFTER");
  const Program p = RunProgram(folder, "tessaro-read",
                               "-j 1 --code-table " + CodeTablePath() + " " + big + " " + card,
                               "ulimit -v 200000; ");
  EXPECT_EQ(p.status, 2) << p.err;
  // Only the first line is compared, because the batch summary follows it.
  EXPECT_EQ(p.err.substr(0, p.err.find('\n') + 1), big + ": out of memory\n") << p.err;
  // The card is read after the failure in the same single-threaded run, so the program must have
  // survived it with enough memory left for a scan of normal size.
  EXPECT_EQ(p.out, Pad72("AFTER") + "\n");
}

}  // namespace
}  // namespace tessaro
