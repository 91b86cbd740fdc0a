// Files and folders: pictures told by content, sorted order, sub-folders,
// unreadable files reported and passed over, the same output on any number
// of threads, progress and summary kept off standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "reading/scan_list.h"
#include "tests/batch/batch_fixture.h"

namespace tessaro {
namespace {

using namespace testing;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ScanList, PicturesAreToldByTheirFirstBytes) {
  TempFolder folder;
  struct Case {
    std::string bytes;
    FileKind kind;
  };
  const Case cases[] = {
      {"BM\x36\0\0\0\0\0\0\0\0\0", FileKind::Picture},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\0", 12), FileKind::Picture},
      {std::string("II*\0\x08\0\0\0\0\0\0\0", 12), FileKind::Picture},
      {std::string("MM\0*\0\0\0\x08\0\0\0\0", 12), FileKind::Picture},
      {"\xff\xd8\xff\xe0\0\x10JFIF\0\x01", FileKind::Picture},
      {"P4\n8 1\n\xff", FileKind::Picture},
      {"P5 1 1 255 ", FileKind::Picture},
      {"PK\x03\x04 a zip", FileKind::Other},
      {"P7\nWIDTH 1", FileKind::Other},
      {"hello, world", FileKind::Other},
      {"", FileKind::Other},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = folder.File("f" + std::to_string(++n));
    WriteBytes(path, c.bytes);
    EXPECT_EQ(KindOfFile(path), c.kind) << n;
  }
  EXPECT_EQ(KindOfFile(folder.File("absent")), FileKind::Unreadable);
}

// A folder whose pictures' names neither end in a picture's extension nor
// come in the order they were made.
struct ArchiveFolder {
  TempFolder folder;
  std::string root = folder.File("box");
  std::vector<std::string> texts;  // in sorted order of the files, sub-folder included
  ArchiveFolder() {
    WriteCard(folder, "box/c.bmp", "CARD C");
    WriteCard(folder, "box/a.scan", "CARD A");  // a picture by content
    WriteCard(folder, "box/sub/b1.bmp", "CARD B1");
    WriteCard(folder, "box/b.bmp", "CARD B");
    WriteBytes(folder.File("box/notes.bmp"), "not a picture at all");  // passed over
    std::filesystem::create_symlink(folder.File("box/gone.bmp"), folder.File("box/dangling.bmp"));
  }
};

TEST(Folders, SortedPicturesUnreadableReportedSubFoldersOnRequest) {
  ArchiveFolder archive;
  ReadOptions options;
  options.scans = {archive.root};
  options.jobs = 1;
  const BatchRun flat = RunReader(options);
  EXPECT_EQ(flat.status, kReadBadScan);
  EXPECT_EQ(flat.lines,
            (std::vector<std::string>{Pad72("CARD A"), Pad72("CARD B"), Pad72("CARD C")}));
  EXPECT_NE(flat.err.find("dangling.bmp: does Not exist"), std::string::npos) << flat.err;
  EXPECT_EQ(flat.err.find("notes.bmp"), std::string::npos) << flat.err;
  EXPECT_NE(flat.err.find("tessaro-read: 4 files, 3 cards read, 0 refused, 0 doubtful, 1 failed"),
            std::string::npos)
      << flat.err;

  // A folder without pictures is reported; the others are still read.
  std::filesystem::create_directories(archive.folder.File("empty"));
  options.scans.push_back(archive.folder.File("empty"));
  const BatchRun withEmpty = RunReader(options);
  EXPECT_EQ(withEmpty.status, kReadBadScan);
  EXPECT_EQ(withEmpty.lines, flat.lines);
  EXPECT_NE(withEmpty.err.find("empty: no picture in this folder"), std::string::npos);
  options.scans.pop_back();

  options.recursive = true;
  const BatchRun deep = RunReader(options);
  EXPECT_EQ(deep.lines, (std::vector<std::string>{Pad72("CARD A"), Pad72("CARD B"), Pad72("CARD C"),
                                                  Pad72("CARD B1")}));
}

TEST(Folders, FifosAndDevicesAmongThePicturesAreNeverWaitedFor) {
  // Opening a FIFO for reading blocks until a writer comes; the listing
  // opens regular files only, without blocking.
  TempFolder folder;
  WriteCard(folder, "box/a.bmp", "CARD A");
  ASSERT_EQ(::mkfifo(folder.File("box/pipe.bmp").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder.File("box/pipe.bmp"), folder.File("box/to-pipe.bmp"));
  std::filesystem::create_symlink("/dev/zero", folder.File("box/zero.bmp"));
  const auto start = std::chrono::steady_clock::now();
  const ScanList list = ListScans({folder.File("box")}, false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(list.files, std::vector<std::string>{folder.File("box/a.bmp")});
  EXPECT_TRUE(list.problems.empty());
  EXPECT_EQ(KindOfFile(folder.File("box/to-pipe.bmp")), FileKind::Other);
}

TEST(NameList, LinesAreNamesAndANulByteIsReportedNeverCut) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
    std::string problem;  // empty: none
  };
  const Case cases[] = {
      {"a.bmp\nb.bmp\n", {"a.bmp", "b.bmp"}, ""},
      {"a.bmp\r\n\r\n\nb.bmp", {"a.bmp", "b.bmp"}, ""},
      {"with blank .bmp\n", {"with blank .bmp"}, ""},
      {std::string("a.bmp\nsecret\0.bmp\nc.bmp\n", 24), {"a.bmp", "c.bmp"},
       "list: line 2: a NUL byte in the name secret\\x00.bmp"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    const NameList list = ReadNameList(in, "list");
    EXPECT_EQ(list.names, c.names) << c.problem;
    if (c.problem.empty()) {
      EXPECT_TRUE(list.problems.empty()) << list.problems.front();
    } else {
      ASSERT_EQ(list.problems.size(), 1u);
      EXPECT_EQ(list.problems.front(), c.problem);
    }
  }
}

TEST(Folders, OutputIsTheSameOnAnyNumberOfThreads) {
  // More scans than the threads' window, different texts, some failing.
  TempFolder folder;
  ReadOptions options;
  std::vector<std::string> expected;
  for (int i = 0; i < 14; ++i) {
    if (i % 5 == 3) {
      options.scans.push_back(folder.File("missing" + std::to_string(i) + ".bmp"));
      continue;
    }
    const std::string text = Pad72("CARD NUMBER " + std::to_string(i));
    options.scans.push_back(WriteCard(folder, "s" + std::to_string(i) + ".bmp", text));
    expected.push_back(text);
  }
  options.jobs = 1;
  const BatchRun one = RunReader(options);
  EXPECT_EQ(one.lines, expected);
  for (int jobs : {2, 5}) {
    options.jobs = jobs;
    const BatchRun many = RunReader(options);
    EXPECT_EQ(many.status, one.status) << jobs;
    EXPECT_EQ(many.out, one.out) << jobs;
    // The failures in input order too (the summary's timing aside).
    EXPECT_EQ(many.err.substr(0, many.err.rfind("tessaro-read:")),
              one.err.substr(0, one.err.rfind("tessaro-read:")))
        << jobs;
  }
}

TEST(Folders, ProgressGoesToErrorOnlyAndOneFileHasNoSummary) {
  TempFolder folder;
  ReadOptions options;
  options.scans = {WriteCard(folder, "a.bmp", "CARD A"), WriteCard(folder, "b.bmp", "CARD B")};
  options.progress = true;
  const BatchRun run = RunReader(options);
  EXPECT_EQ(run.lines, (std::vector<std::string>{Pad72("CARD A"), Pad72("CARD B")}));
  EXPECT_NE(run.err.find("/2 files, "), std::string::npos) << run.err;
  // Erased at the end: the summary starts a clean line.
  EXPECT_NE(run.err.find("\r\x1b[Ktessaro-read: 2 files, 2 cards read"), std::string::npos)
      << run.err;

  options.scans.resize(1);
  const BatchRun single = RunReader(options);
  EXPECT_EQ(single.err, "");
}

}  // namespace
}  // namespace tessaro
