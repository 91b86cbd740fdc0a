// Outputs and lists under hostile conditions, through the real programs: a
// full disk, a closed pipe, outputs that are devices, links, folders or
// read-only files, lists that are folders or hold a NUL byte, odd names and
// numbers. Nothing is lost with exit status 0, nothing is replaced that was
// not the target, nothing waits for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "punch/scene.h"
#include "testsupport/import_fixture.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a caller that expects "" cannot tell
// an empty file from a missing one.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Program(const std::string& name) {
  return std::string(TESSARO_BINARY_DIR) + "/bin/" + name;
}

// The status is the exit status, or -1 when there is none to report. The text in out stays empty
// when the caller supplied its own descriptor, since that output is not read back.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs the program with the arguments (no shell: any bytes in a name),
// standard output to outFd when given (else to a file that is read back),
// standard error to a file; SIGPIPE ignored as a daemon or a script's `trap`
// would leave it. Gives up after 60 s (status -1).
ProgramRun RunArgs(const TempFolder& folder, const std::vector<std::string>& args, int outFd = -1,
            const std::string& stdinFile = "/dev/null") {
  // Both names are fixed within the folder and truncated by each run, so a run's output has to be
  // read back before the next one starts, as is done below.
  const std::string outFile = folder.File("run.out"), errFile = folder.File("run.err");
  const pid_t child = ::fork();
  if (child == 0) {
    // An ignored signal stays ignored across exec. A write to a closed pipe then fails with EPIPE,
    // which the program can report, instead of killing it silently.
    std::signal(SIGPIPE, SIG_IGN);
    const int in = ::open(stdinFile.c_str(), O_RDONLY);
    // A descriptor from the caller is only duplicated onto standard output, never closed here, so
    // one descriptor can serve several runs.
    const int out = outFd >= 0 ? outFd : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // The pointers refer to the strings in args, which outlive the exec. The first of args is the
    // command that timeout looks up and runs. If timeout itself cannot be started, the child
    // leaves with 127 and does not return into the test as a second process.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("timeout"));
    argv.push_back(const_cast<char*>("60"));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp("timeout", argv.data());
    ::_exit(127);
  }
  int raw = 0;
  ::waitpid(child, &raw, 0);
  ProgramRun run;
  // The timeout command exits with 124 when the limit passes, which becomes -1 here, as does an
  // end by a signal. An exit with 2 stays 2. No test expects -1, so a program that hangs fails its
  // status check.
  run.status = WIFEXITED(raw) && WEXITSTATUS(raw) != 124 ? WEXITSTATUS(raw) : -1;
  if (outFd < 0) run.out = Slurp(outFile);
  run.err = Slurp(errFile);
  return run;
}

// The name may hold sub-folders, such as box/locked/b.bmp; missing ones are created first.
std::string WriteCard(const TempFolder& folder, const std::string& name, const std::string& text) {
  const std::string path = folder.File(name);
  fs::create_directories(fs::path(path).parent_path());
  punch::WriteFileBytes(path, punch::PunchPage(OneCard(Pad72(text), 100)));
  return path;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Uses lstat, so a link is reported as a link and not as its target. The result 0 matches no file
// type and stands for a name that does not exist.
mode_t KindOf(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & S_IFMT;
}

TEST(StandardOutput, AFullDiskOrAClosedPipeIsAnErrorNeverStatusZero) {
  TempFolder folder;
  const std::string scan = WriteCard(folder, "a.bmp", "TEXT");
  const std::string table = CodeTablePath();
  // The read end is closed before any child is forked. A child that inherited it would itself
  // count as a reader, and its writes would fill the pipe instead of failing. The write end stays
  // open here until every case has run.
  int closedPipe[2];
  ASSERT_EQ(::pipe(closedPipe), 0);
  ::close(closedPipe[0]);
  // Opening /dev/full succeeds and each write to it fails with ENOSPC, so the error shows up only
  // when output is written or flushed.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // The reason is matched as a part of standard error, so a case may give just the prefix and
  // leave the system's error text open, as those for the punch and the import do.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int fd;
    int status;
    const char* reason;
  };
  // The expected status differs by program: the reader ends with 2 when its output is lost, the
  // punch and the import with 1.
  const Case cases[] = {
      {"text to /dev/full", {Program("tessaro-read"), "--code-table", table, scan}, full, 2,
       "tessaro-read: standard output: No space left on device"},
      {"json of a batch to /dev/full",
       {Program("tessaro-read"), "--json", "--code-table", table, scan, scan}, full, 2,
       "tessaro-read: standard output: No space left on device"},
      {"text to a closed pipe", {Program("tessaro-read"), "--code-table", table, scan},
       closedPipe[1], 2, "tessaro-read: standard output: Broken pipe"},
      {"the punch's report to /dev/full",
       {Program("tessaro-punch"), "--text", "X", "--dpi", "50", folder.File("p.bmp")}, full, 1,
       "tessaro-punch: standard output: "},
      {"the import's report to a closed pipe",
       {Program("tessaro-import"), scan, folder.File("i.bmp")}, closedPipe[1], 1,
       "tessaro-import: standard output: "},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunArgs(folder, c.args, c.fd);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_TRUE(Contains(run.err, c.reason)) << c.what << ": " << run.err;
  }
  ::close(closedPipe[1]);
  ::close(full);
}

// An output of every kind that is not a plain new file, for each program that
// writes one.
TEST(Outputs, DevicesLinksFoldersAndReadOnlyFilesAreWrittenThroughOrRefusedNeverReplaced) {
  TempFolder folder;
  const std::string scan = WriteCard(folder, "in.bmp", "TEXT");
  const std::string table = CodeTablePath();
  const std::string regular = folder.File("target.bin");
  // The output is made by a function, not stored as a name, so that each writer meets a fresh one
  // and not what the writer before it left behind.
  struct Kind {
    const char* what;
    std::function<std::string()> make;  // the output's name
    bool written;                       // written through (else refused)
    const char* reason;                 // part of the message when refused
  };
  // The counter is shared by all the kinds and the link test below, so no name comes twice. The
  // first writer gets null-link1, read-only2, dir3, dangling4, fifo5, socket6 and link-7; the next
  // one starts at null-link8.
  int made = 0;
  auto name = [&](const std::string& stem) { return folder.File(stem + std::to_string(++made)); };
  const Kind kinds[] = {
      {"/dev/null", [] { return std::string("/dev/null"); }, true, ""},
      {"a link to /dev/null",
       [&] {
         // A program that writes a temporary file and renames it over its output would turn this
         // link into a regular file, which the comparison of kinds catches.
         const std::string link = name("null-link");
         fs::create_symlink("/dev/null", link);
         return link;
       },
       true, ""},
      {"/dev/full", [] { return std::string("/dev/full"); }, false, "No space left on device"},
      {"a read-only file",
       [&] {
         const std::string file = name("read-only");
         // The text goes in while the file is still writable. The stream is a temporary, closed at
         // the end of this statement, so "keep" is on disk before the mode changes.
         std::ofstream(file) << "keep";
         ::chmod(file.c_str(), 0444);
         return file;
       },
       false, "a read-only file"},
      {"a folder",
       [&] {
         const std::string dir = name("dir");
         fs::create_directory(dir);
         return dir;
       },
       false, "a folder"},
      {"a link to nothing",
       [&] {
         // All the writers share the missing target. One that created it would leave later links
         // pointing at a real file, and their expected refusal would not come.
         const std::string link = name("dangling");
         fs::create_symlink(folder.File("nowhere"), link);
         return link;
       },
       false, "a symbolic link to nothing"},
      {"a FIFO that nobody reads",
       [&] {
         // A plain open for writing waits on a FIFO until somebody reads it. A program that waited
         // so would run into the time limit and fail on its status.
         const std::string fifo = name("fifo");
         ::mkfifo(fifo.c_str(), 0600);
         return fifo;
       },
       false, "a FIFO that nobody reads"},
      {"a socket",
       [&] {
         const std::string path = name("socket");
         // It is bind that creates the entry in the folder, and closing the descriptor does not
         // remove it. What remains is a socket file with nobody listening.
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
         ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
         ::close(s);
         return path;
       },
       false, "not a regular file"},
  };
  // Builds the command line for a given output name, and holds the exit status that program uses
  // for a refused output.
  struct Writer {
    const char* what;
    std::function<std::vector<std::string>(const std::string&)> args;
    int refusedStatus;
  };
  const Writer writers[] = {
      {"tessaro-punch",
       [](const std::string& out) {
         return std::vector<std::string>{Program("tessaro-punch"), "--text", "X", "--dpi", "50",
                                         "--format", "bmp", out};
       },
       1},
      {"tessaro-import",
       [&](const std::string& out) {
         return std::vector<std::string>{Program("tessaro-import"), scan, out};
       },
       1},
      {"tessaro-read --drawing",
       [&](const std::string& out) {
         return std::vector<std::string>{Program("tessaro-read"), "--code-table", table,
                                         "--drawing", out, scan};
       },
       2},
  };
  // Three writers against eight kinds give 24 runs, and each writer then has one more through a
  // link to a regular file.
  for (const Writer& w : writers) {
    for (const Kind& k : kinds) {
      const std::string out = k.make();
      // Taken before the run, so that the same name can be compared afterwards.
      const mode_t before = KindOf(out);
      // Only regular files are read: opening the FIFO would block for want of a writer, and
      // /dev/full yields zero bytes without end.
      const std::string contents = S_ISREG(before) ? Slurp(out) : "";
      const ProgramRun run = RunArgs(folder, w.args(out));
      const std::string what = std::string(w.what) + " to " + k.what;
      // Compares types only. One regular file put in place of another would pass here, which is
      // why the contents are compared further down.
      EXPECT_EQ(KindOf(out), before) << what << ": replaced";
      if (k.written) {
        EXPECT_EQ(run.status, 0) << what << ": " << run.err;
      } else {  // refused
        EXPECT_EQ(run.status, w.refusedStatus) << what << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, k.reason)) << what << ": " << run.err;
        // The refusal has to be the program's own message, not an error passed up from the picture
        // library.
        EXPECT_FALSE(Contains(run.err, "libpng")) << what << ": " << run.err;
        if (S_ISREG(before)) {
          EXPECT_EQ(Slurp(out), contents) << what;
        }
      }
    }
    // A link to a regular file: the target is written, the link kept.
    const std::string link = folder.File(std::string("link-") + std::to_string(++made));
    // Reset for each writer; otherwise the output of the writer before would already differ from
    // "old" and hide a run that wrote nothing.
    std::ofstream(regular) << "old";
    fs::create_symlink(regular, link);
    const ProgramRun run = RunArgs(folder, w.args(link));
    EXPECT_EQ(run.status, 0) << w.what << ": " << run.err;
    EXPECT_TRUE(fs::is_symlink(link)) << w.what;
    EXPECT_NE(Slurp(regular), "old") << w.what;
  }
  // No temporary file left anywhere.
  for (const auto& entry : fs::directory_iterator(folder.File(".")))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST(Outputs, AnUnwritableLogIsRefusedBeforeAnythingIsRead) {
  TempFolder folder;
  const std::string scan = WriteCard(folder, "a.bmp", "TEXT");
  const std::string readOnly = folder.File("read-only.log");
  std::ofstream(readOnly) << "";
  ::chmod(readOnly.c_str(), 0444);
  // Opening a FIFO for writing without blocking fails with ENXIO when nobody reads it, and "No
  // such device or address" is the text for that error. The log case therefore expects other words
  // than the outputs above.
  const std::string fifo = folder.File("log.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string log;
    const char* reason;
  };
  const Case cases[] = {
      {"in a missing folder", folder.File("none/run.log"), "No such file or directory"},
      {"a folder", folder.File("."), "a folder"},
      {"a read-only file", readOnly, "a read-only file"},
      {"a FIFO nobody reads", fifo, "No such device or address"},
  };
  for (const Case& c : cases) {
    const ProgramRun run =
        RunArgs(folder, {Program("tessaro-read"), "--code-table", CodeTablePath(), "--log", c.log, scan});
    EXPECT_EQ(run.status, 2) << c.what << ": " << run.err;
    // Empty output shows that the refusal came before the card was printed, although the scan
    // itself is readable.
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_TRUE(Contains(run.err, std::string("--log ") + c.log + ": " + c.reason))
        << c.what << ": " << run.err;
  }
  // A log that fails while the scans are read is each scan's failure, said.
  const ProgramRun full =
      RunArgs(folder, {Program("tessaro-read"), "--code-table", CodeTablePath(), "--log", "/dev/full", scan});
  // Unlike the cases above, /dev/full can be opened, so the start succeeds and the failure comes
  // with the writing.
  EXPECT_EQ(full.status, 2) << full.err;
  EXPECT_TRUE(Contains(full.err, "/dev/full: No space left on device")) << full.err;
}

TEST(Lists, AFolderAsAListANulInALineAndAnUnreadableSubFolderAreReported) {
  TempFolder folder;
  // The locked card is written before its folder loses all permissions. They are given back at the
  // end of the test, because an ordinary user cannot empty a folder without them.
  const std::string scan = WriteCard(folder, "box/a.bmp", "TEXT");
  WriteCard(folder, "box/locked/b.bmp", "LOCKED");
  ::chmod(folder.File("box/locked").c_str(), 0);
  const std::string nulList = folder.File("nul.list");
  // The length 9 is given because a plain literal would end at the NUL: three bytes of "box", the
  // NUL and five of "x.bmp". The first line names a good scan, yet no output is expected, so one
  // bad line refuses the whole list.
  std::ofstream(nulList, std::ios::binary) << scan << '\n' << std::string("box\0x.bmp", 9) << '\n';
  const std::string table = CodeTablePath();
  // Root reads any folder: the sub-folder is then locked for nobody only.
  const std::vector<std::string> asUser =
      ::geteuid() == 0 ? std::vector<std::string>{"setpriv", "--reuid=65534", "--regid=65534",
                                                  "--clear-groups"}
                       : std::vector<std::string>{};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string message;
    std::string out;
  };
  // In the last case the folder is read without -r: only box/a.bmp is printed, and the locked
  // sub-folder is neither entered nor reported, hence status 0.
  const Case cases[] = {
      {"a list that is a folder",
       {Program("tessaro-read"), "--code-table", table, "--files-from", folder.File("box")}, 2,
       "the list " + folder.File("box") + " is a folder", ""},
      {"a NUL byte in a list line",
       {Program("tessaro-read"), "--code-table", table, "--files-from", nulList}, 2,
       nulList + ": line 2: a NUL byte in the name box\\x00x.bmp", ""},
      {"a list line naming a folder is read as the folder",
       {Program("tessaro-read"), "--code-table", table, "--files-from", "-"}, 0, "",
       Pad72("TEXT") + "\n"},
  };
  std::ofstream(folder.File("folder.list")) << folder.File("box") << '\n';
  for (const Case& c : cases) {
    // A list named "-" comes from standard input, so that case gets folder.list there and the
    // others an empty input.
    const ProgramRun run = RunArgs(folder, c.args, -1,
                            c.args.back() == "-" ? folder.File("folder.list") : "/dev/null");
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    // An empty message is found in any text, so the case that succeeds makes no demand on standard
    // error.
    EXPECT_TRUE(Contains(run.err, c.message)) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.what;
  }
  // When not root the prefix is empty and the reader is started directly. As root the command
  // becomes setpriv with its options, followed by the reader and its arguments.
  std::vector<std::string> recursive = asUser;
  for (const std::string& a :
       {Program("tessaro-read"), std::string("--code-table"), table, std::string("-r"), folder.File("box")})
    recursive.push_back(a);
  const ProgramRun run = RunArgs(folder, recursive);
  // The unreadable sub-folder makes the status 2 but does not stop the run: the card beside it is
  // still read and printed.
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, Pad72("TEXT") + "\n");
  EXPECT_TRUE(Contains(run.err, folder.File("box/locked") + ": Permission denied")) << run.err;
  ::chmod(folder.File("box/locked").c_str(), 0755);
}

TEST(Names, ControlCharactersInAFileNameNeverReachTheTerminal) {
  TempFolder folder;
  // Printed raw, the newline would start a line that looks like a genuine report on b.bmp, and the
  // escape sequence would clear the screen. The file is never created; the message about its
  // absence is what carries the name.
  const std::string forged = folder.File("a\nb.bmp: card 1: fine\x1b[2J.bmp");
  const ProgramRun run = RunArgs(folder, {Program("tessaro-read"), "--code-table", CodeTablePath(), forged});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_FALSE(Contains(run.err, "\x1b")) << run.err;
  // The single newline is the one that ends the message, so the one inside the name was not passed
  // on.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(Contains(run.err, "a\\x0ab.bmp: card 1: fine\\x1b[2J.bmp: does Not exist")) << run.err;
}

// A little-endian TIFF of 16 x 8 grey pages, uncompressed, chained; a page
// with compression 0 is damaged (no such scheme).
std::string GreyTiff(const std::vector<bool>& damaged) {
  // Low byte first, as the "II" mark in the header promises: 256 is written as 00 01.
  auto u16 = [](std::string& b, uint32_t v) {
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
  };
  auto u32 = [&](std::string& b, uint32_t v) {
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
  };
  constexpr uint32_t kWidth = 16, kHeight = 8;
  // The byte order mark, the magic number and four zero bytes that hold the place of the first
  // directory's offset. The length is explicit because the literal contains NULs.
  std::string bytes("II*\0\0\0\0\0", 8);
  std::vector<uint32_t> strips;
  // All the pixels come before the directories. A strip has 16 x 8 = 128 bytes, so three pages
  // start at 8, 136 and 264, and the first directory at 392.
  for (size_t p = 0; p < damaged.size(); ++p) {
    strips.push_back(static_cast<uint32_t>(bytes.size()));
    bytes.append(kWidth * kHeight, static_cast<char>(p % 2 ? 40 : 220));
  }
  size_t link = 4;  // where the offset of the next directory goes
  for (size_t p = 0; p < damaged.size(); ++p) {
    const auto ifd = static_cast<uint32_t>(bytes.size());
    // Fills in the offset left as zero by the header or by the directory before. For the first of
    // three pages, 392 is 0x188, stored at byte 4 as 88 01 00 00.
    for (int k = 0; k < 4; ++k) bytes[link + k] = static_cast<char>(ifd >> (8 * k));
    // Each row is tag, type and value, with type 3 for a 16-bit and 4 for a 32-bit number. TIFF
    // wants the tags in ascending order, so a new row has to go in its place.
    const uint32_t entries[][3] = {{256, 3, kWidth},        {257, 3, kHeight},
                                   {258, 3, 8},             {259, 3, damaged[p] ? 0u : 1u},
                                   {262, 3, 1},             {273, 4, strips[p]},
                                   {277, 3, 1},             {278, 3, kHeight},
                                   {279, 4, kWidth * kHeight}};
    // Has to equal the number of rows above, since a reader uses it to find the end of the entries
    // and the link behind them.
    u16(bytes, 9);
    for (const auto& e : entries) {
      u16(bytes, e[0]);
      u16(bytes, e[1]);
      u32(bytes, 1);
      // The value field is four bytes wide and a 16-bit value sits at its start, so two bytes of
      // padding follow.
      if (e[1] == 3) {
        u16(bytes, e[2]);
        u16(bytes, 0);
      } else {
        u32(bytes, e[2]);
      }
    }
    // A directory takes 2 + 9 x 12 + 4 = 114 bytes. With three pages the first starts at 392, its
    // link is at 502 and the next directory at 506. The last link keeps its zero, which ends the
    // chain.
    link = bytes.size();
    u32(bytes, 0);
  }
  return bytes;
}

TEST(Pages, TheFailureOfAPageOfAMultiPageTiffNamesThePage) {
  TempFolder folder;
  const std::string tiff = folder.File("pages.tif");
  // The damaged page is in the middle, to show that reading goes on behind it. The other two are
  // evenly grey without a card, so they have messages of their own, of which only the page prefix
  // is checked.
  std::ofstream(tiff, std::ios::binary) << GreyTiff({false, true, false});
  const ProgramRun run = RunArgs(folder, {Program("tessaro-read"), "--code-table", CodeTablePath(), tiff});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(run.err, tiff + ": page 2 of 3: cannot decode")) << run.err;
  EXPECT_TRUE(Contains(run.err, tiff + ": page 1 of 3: ")) << run.err;
  EXPECT_TRUE(Contains(run.err, tiff + ": page 3 of 3: ")) << run.err;
}

// A TIFF with one card a page, each page's text its own.
std::string CardPagesTiff(const TempFolder& folder, const std::string& name,
                          const std::vector<std::string>& texts) {
  const std::string path = folder.File(name);
  std::vector<punch::CoverageImage> pages;
  // Every page is rendered as a picture of its own, in the order of the texts, so texts[0] is page
  // 1.
  for (const std::string& text : texts) pages.push_back(punch::RenderCoverage(OneCard(Pad72(text), 100)));
  punch::WriteMultipageTiff(path, pages, punch::PictureSpec{});
  return path;
}

// A newline at the end adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::vector<std::string> kPageTexts = {"FIRST PAGE", "SECOND PAGE", "THIRD PAGE"};

TEST(Pages, EachPageOfATiffIsReadWithADrawingOfItsOwnNamedByThePage) {
  TempFolder folder;
  const std::string tiff = CardPagesTiff(folder, "deck.tif", kPageTexts);
  const std::string drawing = folder.File("seen.png");
  const ProgramRun run = RunArgs(
      folder, {Program("tessaro-read"), "--code-table", CodeTablePath(), "--drawing", drawing, tiff});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{Pad72(kPageTexts[0]), Pad72(kPageTexts[1]),
                                                       Pad72(kPageTexts[2])}));
  for (int page = 1; page <= 3; ++page)
    EXPECT_EQ(KindOf(folder.File("seen-page" + std::to_string(page) + ".png")), S_IFREG) << page;
  // With several pages the name given is only a pattern for the page names; no file is written
  // under it.
  EXPECT_EQ(KindOf(drawing), 0u);

  // In a batch the TIFF's page drawings are seen-1-page1.png, ...: one would
  // land on the second input, refused before anything is read.
  const std::string input = folder.File("seen-1-page2.png");
  // Any existing picture will do as the second input, so a drawing from the first run is copied.
  // Its name is the one the batch would give to page 2 of scan 1.
  fs::copy_file(folder.File("seen-page2.png"), input);
  const std::string before = Slurp(input);
  const ProgramRun refused = RunArgs(folder, {Program("tessaro-read"), "--code-table",
                                              CodeTablePath(), "--drawing", drawing, tiff, input});
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(Contains(refused.err, "is the same file as scan " + input + ": refused")) << refused.err;
  EXPECT_EQ(refused.out, "");
  // The refusal must leave the input's bytes as they were, not just report the clash.
  EXPECT_EQ(Slurp(input), before);
}

TEST(Pages, ATiffReplacedWhileItsPagesAreReadGivesThePagesOfTheVersionOpened) {
  TempFolder folder;
  const std::string tiff = CardPagesTiff(folder, "deck.tif", kPageTexts);
  // It has as many pages as the first file, so a reader that opened the name again would find good
  // pages with the wrong texts, not an error.
  const std::string other = CardPagesTiff(folder, "other.tif", {"OTHER ONE", "OTHER TWO", "OTHER THREE"});
  ScanReadOptions options;
  options.codeTable = CodeTablePath();
  BufferConsole console;
  RunLog log(console, [] { return 0; });
  ConsoleTrace trace{console, log};
  std::vector<std::string> texts;
  // Called in this process, because the exchange has to fall between two pages. The rename gives
  // the name to the other file, while an already opened one keeps its contents. With one card a
  // page the count is 1 only after the first page, so the rename happens once.
  ReadScanPages(tiff, options, trace, [&](ScanPage&& page) {
    for (const ScanCard& card : page.cards) texts.push_back(card.reading.text.substr(0, 72));
    EXPECT_FALSE(page.failure) << page.failure->message;
    // The first page is out as soon as it is read; the file is then replaced.
    if (texts.size() == 1) fs::rename(other, tiff);
  });
  EXPECT_EQ(texts, (std::vector<std::string>{Pad72(kPageTexts[0]), Pad72(kPageTexts[1]),
                                              Pad72(kPageTexts[2])}));
}

TEST(Pages, ATiffCutShortSaysWhereWithStatusTwoAfterThePagesBeforeTheCut) {
  TempFolder folder;
  const std::string whole = Slurp(CardPagesTiff(folder, "deck.tif", kPageTexts));
  const import::TiffPageChain chain =
      import::WalkTiffPages(std::vector<uint8_t>(whole.begin(), whole.end()));
  ASSERT_EQ(chain.pages.size(), 3u);
  // The offsets come from walking the whole file, so the cuts follow the layout the writer chose.
  const size_t third = static_cast<size_t>(chain.pages[2].offset);
  const size_t second = static_cast<size_t>(chain.pages[1].offset);
  struct Case {
    const char* what;
    size_t size;
  };
  // Each cut leaves the link to the third directory pointing at something the file no longer holds
  // in full. With directories at 1000 and 3000 the sizes would be 3020, 3000 and 2000.
  for (const Case& c : {Case{"inside the third page's directory", third + 20},
                        Case{"at the third page's directory", third},
                        Case{"between the second and third directories", (second + third) / 2}}) {
    SCOPED_TRACE(c.what);
    const std::string cut = folder.File("cut.tif");
    std::ofstream(cut, std::ios::binary) << whole.substr(0, c.size);
    const ProgramRun run =
        RunArgs(folder, {Program("tessaro-read"), "--code-table", CodeTablePath(), cut});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, cut + ": the file ends inside the directory of page 3")) << run.err;
    const std::vector<std::string> out = Lines(run.out);
    // Only the first page is required. The second may or may not survive, depending on the cut,
    // and the third must not appear. The assertion also guards the access to out[0].
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0], Pad72(kPageTexts[0]));
    for (const std::string& line : out) EXPECT_NE(line, Pad72(kPageTexts[2]));
  }
}

TEST(Numbers, NotANumberAndInfinityAreBadValues) {
  TempFolder folder;
  const std::string scan = WriteCard(folder, "a.bmp", "TEXT");
  // These spellings are accepted by the usual text-to-number conversions, so a check for leftover
  // characters alone would let them through.
  const std::vector<std::vector<std::string>> cases = {
      {Program("tessaro-read"), "--dpi", "nan", scan},
      {Program("tessaro-read"), "--dpi", "inf", scan},
      {Program("tessaro-import"), "--dpi", "nan", scan, folder.File("o.bmp")},
      {Program("tessaro-punch"), "--text", "X", "--rotate", "nan", folder.File("p.bmp")},
      {Program("tessaro-punch"), "--text", "X", "--dpi", "infinity", folder.File("p.bmp")},
  };
  for (const auto& args : cases) {
    const ProgramRun run = RunArgs(folder, args);
    EXPECT_EQ(run.status, 2) << args[1] << " " << args[2] << ": " << run.err;
    EXPECT_TRUE(Contains(run.err, "not a finite number")) << run.err;
  }
  // The bad value has to be refused before the output is created, so not even an empty file may be
  // there.
  EXPECT_FALSE(fs::exists(folder.File("o.bmp")));
  EXPECT_FALSE(fs::exists(folder.File("p.bmp")));
}

}  // namespace
}  // namespace tessaro
