// The two fronts over the import: the command-line reader's options, JSON
// and exit statuses, and the tessaro-import program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "testsupport/import_fixture.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using namespace testing;

// Exercises the import through both ways in: ReadScans called in this process with string streams,
// and the tessaro-import program started through a shell. A picture of one punched card carrying
// this text is written to a temporary folder, read back, and judged by its text, its status and
// its JSON or messages. The program's output file is read once more by PlainRead, which does no
// import, so a correct text there shows that the written BMP stands as a scan by itself.
const std::string kText = Pad72("IMPORTED 0123456789 (A+B)*C");

// The card is drawn at 150 dpi whatever fileDpi says. Left empty, the PNG states 150; with 0 the
// reader finds no resolution in the file; 600 makes the file state a wrong one.
std::string WritePicture(const TempFolder& folder, const std::string& name,
                         punch::PictureFormat format, bool front,
                         std::optional<int32_t> fileDpi = {}, bool backlit = false,
                         double extraRightMm = 0.0) {
  punch::PictureSpec spec;
  spec.format = format;
  spec.look.grey = true;
  spec.look.backlit = backlit;
  // Blur and noise spread the tones, so the import has to find a threshold instead of meeting two
  // pure values.
  spec.look.blurPx = 0.7;
  spec.look.noise = 5.0;
  spec.fileDpi = fileDpi;
  const std::string path = folder.File(name);
  punch::PageSpec page = OneCard(kText, 150, 0.0, front);
  // A front shows its printed form: what tells it from the back of a card
  // cut on the other top corner.
  page.cards[0].print.form = front;
  page.widthMm += extraRightMm;  // the card stays where it was, left of the middle
  punch::WriteFileBytes(path, punch::EncodePicture(punch::RenderCoverage(page), spec));
  return path;
}

struct ReaderRun {
  int status = 0;
  std::vector<nlohmann::json> objects;
  std::string out, err;
};

// Takes the options by value, so the JSON switch and the code table set here do not reach the
// caller, who may change one field and read again.
ReaderRun ReadJson(ReadOptions options) {
  options.json = true;
  options.codeTable = CodeTablePath();
  std::ostringstream out, err;
  ReaderRun run;
  run.status = ReadScans(options, out, err);
  run.out = out.str();
  run.err = err.str();
  std::istringstream lines(run.out);
  // Each output line has to be a whole JSON object: parse throws on anything else, so a stray
  // message on standard output fails the test.
  for (std::string line; std::getline(lines, line);)
    run.objects.push_back(nlohmann::json::parse(line));
  return run;
}

TEST(ReaderFront, JsonTellsWhatTheImportDid) {
  TempFolder folder;
  ReadOptions options;
  options.scans = {WritePicture(folder, "front.png", punch::PictureFormat::Png, /*front=*/true)};
  const ReaderRun run = ReadJson(options);
  EXPECT_EQ(run.status, kReadOk) << run.err;
  ASSERT_EQ(run.objects.size(), 1u);
  const nlohmann::json& card = run.objects[0];
  EXPECT_EQ(card["text"], kText);
  const nlohmann::json& im = card["import"];
  EXPECT_EQ(im["converted"], true);
  EXPECT_EQ(im["format"], "PNG");
  EXPECT_EQ(im["mirrored"], true);
  EXPECT_EQ(im["bits_per_pixel"], 8);
  EXPECT_EQ(im["threshold_source"], "otsu");
  EXPECT_EQ(im["inverted"], false);
  EXPECT_EQ(im["resolution_source"], "file");
  EXPECT_EQ(im["file_dpi"], 150);
  // PNG keeps its resolution in whole pixels per metre. 150 dpi is stored as 5906, which converts
  // back to 150.012, so this narrow tolerance holds only if the import settles on the round 150.
  EXPECT_NEAR(im["dpi"].get<double>(), 150.0, 1e-9);
  // The centroid is in the file's pixels: the card lies in the middle.
  EXPECT_NEAR(card["centroid"][0].get<double>(), im["width"].get<double>() / 2, 10.0);
}

TEST(ReaderFront, OptionsOverrideAndAreReported) {
  TempFolder folder;
  ReadOptions options;
  options.scans = {
      WritePicture(folder, "nores.png", punch::PictureFormat::Png, false, /*fileDpi=*/0)};
  options.import.dpi = 150.0;
  // A given threshold replaces the computed one, and threshold_source changes from "otsu" to the
  // option's name.
  options.import.threshold = 120;
  const ReaderRun run = ReadJson(options);
  EXPECT_EQ(run.status, kReadOk) << run.err;
  ASSERT_EQ(run.objects.size(), 1u);
  EXPECT_EQ(run.objects[0]["text"], kText);
  const nlohmann::json& im = run.objects[0]["import"];
  EXPECT_EQ(im["resolution_source"], "--dpi");
  EXPECT_TRUE(im["file_dpi"].is_null());
  EXPECT_EQ(im["threshold"], 120);
  EXPECT_EQ(im["threshold_source"], "--threshold");

  // A resolution far off finds no card.
  options.import.dpi = 75.0;
  // Read at 75 dpi, a card about 1106 pixels wide measures 375 mm, twice its real 187 mm, so
  // nothing on the page has the size of a card.
  const ReaderRun wrong = ReadJson(options);
  EXPECT_EQ(wrong.status, kReadNoCard);
  ASSERT_EQ(wrong.objects.size(), 1u);
  EXPECT_EQ(wrong.objects[0]["error"], kNoCardMessage);
  // The import member is present on a failure too, so the user can see which resolution led to it.
  EXPECT_EQ(wrong.objects[0]["import"]["resolution_source"], "--dpi");
}

TEST(ReaderFront, SideBackRefusesAFrontAndAtFindsTheMirroredCard) {
  TempFolder folder;
  // A page 100 mm wider than the card's: the card lies in its left part.
  const std::string path = WritePicture(folder, "front.jpg", punch::PictureFormat::Jpeg, true, {},
                                        /*backlit=*/true, 100.0);
  ReadOptions options;
  options.scans = {path};
  options.side = ReadSide::Back;
  const ReaderRun back = ReadJson(options);
  // The status is "incomplete" and not "no card": the card is found, but side Back keeps the
  // reader from trying the mirror image, hence mirrored is false below.
  EXPECT_EQ(back.status, kReadIncomplete);
  ASSERT_EQ(back.objects.size(), 1u);
  EXPECT_EQ(back.objects[0]["error"], kRescanMessage);
  EXPECT_EQ(back.objects[0]["import"]["mirrored"], false);
  EXPECT_EQ(back.objects[0]["import"]["inverted"], true);

  // --at takes the file's pixels, also when the mirror image is read: a
  // point on the card (left part) finds it, a point on the ground (right
  // part, where the mirrored card lies) finds nothing.
  options.side = ReadSide::Auto;
  // In the mirror image this point would fall at the page width minus 200, on bare ground, so the
  // text comes back only if the point is mapped along with the picture. A card in the middle of
  // its page would not show the difference.
  options.at = RealPoint{200.0, 300.0};
  const ReaderRun at = ReadJson(options);
  EXPECT_EQ(at.status, kReadOk) << at.err;
  ASSERT_EQ(at.objects.size(), 1u);
  EXPECT_EQ(at.objects[0]["text"], kText);
  options.at = RealPoint{1550.0, 300.0};
  const ReaderRun ground = ReadJson(options);
  EXPECT_EQ(ground.status, kReadNoCard);
}

TEST(ReaderFront, AnyErrorInOneScanIsReportedAndTheBatchGoesOn) {
  // Neither is an error of the reader's own: before, such an error ended
  // the whole batch.
  struct Case {
    const char* what;
    std::function<void()> raise;
    // The text expected after the file's name. For bad_alloc it is asked of the library, because
    // the standard leaves that wording open; a thrown int has no what(), so a fixed text stands
    // in.
    std::string message;
  } cases[] = {
      {"memory exhausted", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"a broken invariant", [] { throw std::logic_error("piece 7 has no outline"); },
       "piece 7 has no outline"},
      {"not an exception class", [] { throw 42; }, "Unknown error"},
  };
  TempFolder folder;
  const std::string first = folder.File("first.bmp");
  const std::string second = folder.File("second.bmp");
  punch::WriteFileBytes(first, punch::PunchPage(OneCard(kText, 150)));
  punch::WriteFileBytes(second, punch::PunchPage(OneCard(kText, 150)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadOptions options;
    options.scans = {first, second};
    options.codeTable = CodeTablePath();
    std::ostringstream out, err;
    // The hook runs inside the reader's handling of one scan and throws for the first file only,
    // so the second shows whether the batch survives.
    const int status = ReadScans(options, out, err, [&](const std::string& file) {
      if (file == first) c.raise();
    });
    // One failed scan decides the status of the whole batch, although the second card is read and
    // its text is printed.
    EXPECT_EQ(status, kReadBadScan);
    // The failure, then the batch summary of two files.
    const std::string lines = err.str();
    EXPECT_EQ(lines.substr(0, lines.find('\n') + 1), first + ": " + c.message + "\n");
    EXPECT_EQ(out.str(), kText + "\n");
  }
}

TEST(ReaderFront, ProperScanObjectsAreAsBefore) {
  TempFolder folder;
  const std::string path = folder.File("proper.bmp");
  punch::WriteFileBytes(path, punch::PunchPage(OneCard(kText, 150)));
  ReadOptions options;
  options.scans = {path, folder.File("missing.png")};
  const ReaderRun run = ReadJson(options);
  EXPECT_EQ(run.status, kReadBadScan);
  ASSERT_EQ(run.objects.size(), 2u);
  EXPECT_EQ(run.objects[0]["text"], kText);
  // A scan that is already proper is not converted, so its object carries no import member.
  EXPECT_FALSE(run.objects[0].contains("import"));
  // A file that cannot be read still gets its own object, in the order of the scans, and its
  // message goes to standard error as well.
  EXPECT_EQ(run.objects[1]["error"], "does Not exist");
  EXPECT_NE(run.err.find("missing.png: does Not exist"), std::string::npos);
}

// The file claims 600 dpi for a picture drawn at 150. Taken at its word, the card would be 47 mm
// wide, a quarter of its real width, so the resolution has to be estimated from the picture and
// the file's claim is merely reported.
TEST(ReaderFront, VerboseSaysWhereTheResolutionCameFrom) {
  TempFolder folder;
  ReadOptions options;
  options.scans = {
      WritePicture(folder, "wrong.png", punch::PictureFormat::Png, false, /*fileDpi=*/600)};
  options.verbose = true;
  options.codeTable = CodeTablePath();
  std::ostringstream out, err;
  EXPECT_EQ(ReadScans(options, out, err), kReadOk) << err.str();
  EXPECT_EQ(out.str(), kText + "\n");
  EXPECT_NE(err.str().find("Import: PNG"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Threshold = "), std::string::npos);
  EXPECT_NE(err.str().find("Not inverted"), std::string::npos);
  EXPECT_NE(err.str().find("estimated; 600 dpi in the file"), std::string::npos) << err.str();
}

// --- tessaro-import ---

struct Program {
  int status;
  std::string out, err;
};

// The arguments go to the shell unquoted, so paths must hold no spaces or shell characters. Each
// run overwrites the two capture files in the folder.
Program RunImport(const TempFolder& folder, const std::string& arguments) {
  const std::string out = folder.File("stdout"), err = folder.File("stderr");
  const std::string command = std::string(TESSARO_BINARY_DIR) + "/bin/tessaro-import " + arguments +
                              " >" + out + " 2>" + err;
  const int raw = std::system(command.c_str());
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The value from system is a wait status, not an exit code; -1 marks a command that did not end
  // by exiting.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

// Returns one entry for each accepted card, with a marker where the code could not be decoded. A
// file that is no proper scan gives a single marker, and a failed trace gives an empty list, so a
// comparison with the expected text tells these cases apart.
std::vector<std::string> PlainRead(const std::string& path) {
  // The window's way: a proper scan, no import.
  BufferConsole console;
  RunLog log(console, [] { return 0; });
  ConsoleTrace trace{console, log};
  ReadingPipeline pipeline(trace);
  pipeline.SetCodeTableName(CodeTablePath());
  std::vector<std::string> texts;
  if (!pipeline.LoadScan([&](Scan& scan) { return scan.LoadScanFile(path) && scan.CheckScanHeader(); }))
    return {"<not proper>"};
  if (!pipeline.TraceAndIdentify()) return {};
  // Pieces are numbered from 1, so the count itself is a valid number.
  for (int32_t p = 1; p <= pipeline.Pieces().PieceCount(); ++p)
    if (pipeline.IsAcceptedCard(p)) {
      const CardReading r = pipeline.ReadCard(p);
      texts.push_back(r.outcome == CardReading::Outcome::Decoded ? r.text : "<rejected>");
    }
  return texts;
}

TEST(ImportProgram, WritesAScanTheWindowReads) {
  TempFolder folder;
  const std::string backlit =
      WritePicture(folder, "backlit.jpg", punch::PictureFormat::Jpeg, false, 0, true);
  const std::string out = folder.File("out.bmp");
  const Program p = RunImport(folder, backlit + " " + out);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_NE(p.out.find("Inverted"), std::string::npos) << p.out;
  EXPECT_NE(p.out.find("estimated"), std::string::npos) << p.out;
  EXPECT_EQ(PlainRead(out), std::vector<std::string>{kText});

  const std::string front = WritePicture(folder, "front.png", punch::PictureFormat::Png, true);
  // Without --side the program succeeds but writes the front unmirrored, so the plain reader finds
  // the card and rejects its code. With --side front the picture is written mirrored and reads.
  // Each run replaces the out.bmp of the run before.
  EXPECT_EQ(RunImport(folder, front + " " + out).status, 0);
  EXPECT_EQ(PlainRead(out), std::vector<std::string>{"<rejected>"});
  EXPECT_EQ(RunImport(folder, "--side front " + front + " " + out).status, 0);
  EXPECT_EQ(PlainRead(out), std::vector<std::string>{kText});
}

TEST(ImportProgram, ProperScanIsWrittenUnchanged) {
  TempFolder folder;
  const std::string in = folder.File("in.bmp"), out = folder.File("out.bmp");
  const std::vector<uint8_t> bytes = punch::PunchPage(OneCard(kText, 150));
  punch::WriteFileBytes(in, bytes);
  // Either option would spoil a conversion of this 150 dpi card; identical bytes show that both
  // are ignored for a proper scan.
  const Program p = RunImport(folder, "--threshold 9 --dpi 600 " + in + " " + out);
  ASSERT_EQ(p.status, 0) << p.err;
  std::ifstream written(out, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(written), {}), bytes);
}

TEST(ImportProgram, ClearErrors) {
  TempFolder folder;
  const std::string junk = folder.File("junk.png");
  // The name says PNG but the content does not, so the failure has to come from decoding and not
  // from the extension.
  punch::WriteFileBytes(junk, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
  const std::string good = WritePicture(folder, "good.png", punch::PictureFormat::Png, false);
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {folder.File("none.png") + " " + folder.File("a.bmp"), "none.png: does Not exist"},
      {junk + " " + folder.File("a.bmp"), "junk.png: cannot decode the picture"},
      {good + " " + folder.File("no/such/folder/a.bmp"), "a.bmp: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Program p = RunImport(folder, c.arguments);
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
    // The first two cases name this file as their output, and a failed import must not leave one
    // behind.
    EXPECT_FALSE(std::filesystem::exists(folder.File("a.bmp")));
  }
}

}  // namespace
}  // namespace tessaro
