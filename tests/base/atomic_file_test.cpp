// Files written whole or not at all.
#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "base/errors.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own, named after the process id and the test, so test
// processes running at once do not meet. Entries() counts everything in that folder, which is how
// a leftover temporary file shows up whatever its name is.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tessaro-atomic-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would spoil the counts of Entries().
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // The mode is put back first because one test takes write permission from the folder, and a file
  // cannot be removed from a folder that is not writable.
  void TearDown() override {
    ::chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }
  std::string Read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t Entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, WritesANewFileAndReplacesAnOldOne) {
  const fs::path file = dir_ / "out.bin";
  WriteBytesAtomically(file.string(), {1, 2, 3});
  EXPECT_EQ(Read(file), std::string("\x01\x02\x03", 3));
  // An empty list must still replace the three old bytes.
  WriteBytesAtomically(file.string(), {});
  EXPECT_EQ(Read(file), "");
  EXPECT_EQ(Entries(), 1u);  // no temporary file left
  // The permissions of a plain create: 0666 less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST_F(AtomicFileTest, AWriterThatFailsLeavesTheOldFileAndNoTemporary) {
  const fs::path file = dir_ / "out.bin";
  WriteBytesAtomically(file.string(), {'o', 'l', 'd'});
  EXPECT_THROW(WriteFileAtomically(file.string(),
                                   [](std::FILE* f) {
                                     // Part of the new text is already in the stream when the
                                     // writer throws, so "old" survives only if that stream is not
                                     // the target file itself.
                                     std::fputs("half of the new", f);
                                     throw std::runtime_error("disk full");
                                   }),
               std::runtime_error);
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFileTest, AFolderThatCannotBeWrittenIsAnInputOutputError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any folder";
  ::chmod(dir_.c_str(), 0555);
  EXPECT_THROW(WriteBytesAtomically((dir_ / "out.bin").string(), {1}), IoError);
}

TEST_F(AtomicFileTest, AMissingFolderIsAnInputOutputErrorNamingTheFile) {
  const std::string file = (dir_ / "no" / "out.bin").string();
  try {
    WriteBytesAtomically(file, {1});
    FAIL();
  } catch (const IoError& e) {
    // The error carries the path the caller asked for, not the name of a temporary.
    EXPECT_EQ(e.File(), file);
  }
}

TEST_F(AtomicFileTest, AFileReplacedKeepsItsPermissionsAndALinkKeepsPointingAtIt) {
  const fs::path file = dir_ / "private.bin";
  WriteBytesAtomically(file.string(), {'o', 'l', 'd'});
  ::chmod(file.c_str(), 0600);
  const fs::path link = dir_ / "link.bin";
  fs::create_symlink(file, link);
  // Writing through the link must replace the file behind it; a rename onto the link's own name
  // would turn the link into a plain file.
  WriteBytesAtomically(link.string(), {'n', 'e', 'w'});
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0600));
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(AtomicFileTest, ASignalWhileWritingLeavesNoTemporaryFile) {
  const fs::path file = dir_ / "out.bin";
  // The signal has to kill a process, so a child does the writing and the parent looks at what is
  // left.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RemoveTemporaryFilesOnSignals();
    WriteFileAtomically(file.string(), [](std::FILE* f) {
      std::fputs("half of it", f);
      // Flushing moves the text out of the stdio buffer, so the temporary holds data when the
      // signal comes.
      std::fflush(f);
      std::raise(SIGINT);
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must die of SIGINT itself. Had it survived the raise, it would reach _exit(0) and
  // WIFSIGNALED would be false.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(Entries(), 0u);  // neither the file nor a hidden temporary
}

}  // namespace
}  // namespace tessaro
