/*
 * Checks the run log, which writes each line to a file with CRLF and then echoes it to a console
 * without it. Most tests set now_, which the injected clock reads, call LogTime or LogLine, and
 * compare the file's bytes with the captured console lines. LogTime with an empty text restarts
 * the stopwatch, so the order of clock settings and calls decides the expected numbers. Failing
 * files and consoles must surface as IoError. The last test leaves the fake clock and compares the
 * real time of day with the C library's.
 */
#include "base/runlog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records, for every console line, what the log file held at that moment.
class FileWatchingConsole final : public ConsoleSink {
 public:
  explicit FileWatchingConsole(fs::path file) : file_(std::move(file)) {}
  void WriteLine(std::string_view line) override {
    lines.emplace_back(line);
    // A missing file is recorded as a marker of its own, so an echo that came before the file was
    // created differs from one that found it empty.
    fileAtEcho.push_back(fs::exists(file_) ? ReadBytes(file_) : std::string("<missing>"));
  }
  std::vector<std::string> lines;
  std::vector<std::string> fileAtEcho;

 private:
  fs::path file_;
};

class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("tessaro-runlog-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "Rovodira.log";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The clock reads now_ through the fixture at each call, so a test moves time by assigning now_,
  // even after the log was built. The log must not outlive the fixture.
  RunLog::Clock FakeClock() {
    return [this] { return now_; };
  }

  fs::path dir_;
  fs::path file_;
  int32_t now_ = 0;
  BufferConsole console_;
};

TEST_F(RunLogTest, CreatesFileWithCrLfLinesAndEchoesSameLines) {
  RunLog log(console_, FakeClock());
  log.SetLogName(file_.string());
  // Naming the log does not create the file; the first line written does.
  ASSERT_FALSE(fs::exists(file_));
  now_ = 1000;
  // The empty text sets the start to 1000 and writes nothing, so the next reading is 1125 - 1000 =
  // 125 ms.
  log.LogTime("");
  now_ = 1125;
  log.LogTime("Punched inside / outside");
  log.LogLine("plain line");
  EXPECT_EQ(ReadBytes(file_), "Punched inside / outside = 125 ms\r\nplain line\r\n");
  EXPECT_EQ(console_.Lines(),
            (std::vector<std::string>{"Punched inside / outside = 125 ms", "plain line"}));
}

TEST_F(RunLogTest, AppendsToExistingFile) {
  {
    // The block closes the stream, so the old lines are on disk before the log appends.
    std::ofstream out(file_, std::ios::binary);
    out << "old one\r\nold two\r\n";
  }
  RunLog log(console_, FakeClock());
  log.SetLogName(file_.string());
  log.LogLine("new");
  // A second object (a later run) appends too.
  RunLog later(console_, FakeClock());
  // The first log object still exists here, so its line must already be in the file for the order
  // to come out right.
  later.SetLogName(file_.string());
  later.LogLine("newer");
  EXPECT_EQ(ReadBytes(file_), "old one\r\nold two\r\nnew\r\nnewer\r\n");
}

TEST_F(RunLogTest, ConsoleLineComesAfterFileHoldsIt) {
  FileWatchingConsole watcher(file_);
  RunLog log(watcher, FakeClock());
  log.SetLogName(file_.string());
  log.LogLine("first");
  log.LogLine("second");
  ASSERT_EQ(watcher.fileAtEcho.size(), 2u);
  EXPECT_EQ(watcher.fileAtEcho[0], "first\r\n");
  EXPECT_EQ(watcher.fileAtEcho[1], "first\r\nsecond\r\n");
}

TEST_F(RunLogTest, StopwatchReadings) {
  RunLog log(console_, FakeClock());
  log.SetLogName(file_.string());
  // The start is 0 until the first restart, which is why the next reading is printed whole:
  // 36000123 ms is 10:00:00.123.
  EXPECT_EQ(log.StopwatchStart(), 0);

  // Before any restart a reading is the time of day itself.
  now_ = 36000123;
  log.LogTime("before restart");

  // Two readings after one restart both count from it.
  now_ = 50000;
  log.LogTime("");
  EXPECT_EQ(log.StopwatchStart(), 50000);
  now_ = 50300;
  log.LogTime("a");
  now_ = 50700;
  log.LogTime("b");
  // Taking readings does not move the start: 50300 and 50700 give 300 and 700, both counted from
  // 50000.
  EXPECT_EQ(log.StopwatchStart(), 50000);

  // A step across midnight gives a negative count.
  now_ = 86399900;
  log.LogTime("");
  now_ = 100;
  // 100 - 86399900 = -86399800; no day is added to make the count positive.
  log.LogTime("midnight");

  const std::vector<std::string> expected = {"before restart = 36000123 ms", "a = 300 ms",
                                             "b = 700 ms", "midnight = -86399800 ms"};
  EXPECT_EQ(console_.Lines(), expected);
  EXPECT_EQ(
      ReadBytes(file_),
      "before restart = 36000123 ms\r\na = 300 ms\r\nb = 700 ms\r\nmidnight = -86399800 ms\r\n");
}

TEST_F(RunLogTest, RestartWritesNothing) {
  RunLog log(console_, FakeClock());
  log.SetLogName(file_.string());
  now_ = 42;
  log.LogTime("");
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_TRUE(console_.Lines().empty());
}

TEST_F(RunLogTest, EmptyLogNameWritesConsoleOnly) {
  RunLog log(console_, FakeClock());
  now_ = 5;
  log.LogTime("step");
  // No log name and no restart: the reading is 5 - 0, and the console alone receives it.
  EXPECT_EQ(console_.Lines(), (std::vector<std::string>{"step = 5 ms"}));
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RunLogTest, UnwritableFileRaisesIoErrorAndConsoleGetsNothing) {
  const std::string names[] = {
      (dir_ / "missing-folder" / "Rovodira.log").string(),  // folder does not exist
      dir_.string(),                                        // a folder, not a file
  };
  for (const auto& name : names) {
    // The console belongs to the fixture and is shared by both names, so it is emptied for each.
    console_.Clear();
    RunLog log(console_, FakeClock());
    log.SetLogName(name);
    now_ = 10;
    try {
      log.LogTime("step");
      ADD_FAILURE() << "no error for " << name;
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
      EXPECT_EQ(e.File(), name);
      EXPECT_FALSE(e.SystemText().empty());
    }
    // The file is written before the echo, so a line that failed to reach the file must not appear
    // on the console either.
    EXPECT_TRUE(console_.Lines().empty()) << name;
  }
  // The log must not make the missing folder on its own.
  EXPECT_FALSE(fs::exists(dir_ / "missing-folder"));
}

TEST_F(RunLogTest, FailingConsoleRaisesIoError) {
  std::ostringstream broken;
  // With badbit set every insertion into the stream fails, and the console has to report that
  // instead of dropping the line.
  broken.setstate(std::ios::badbit);
  StreamConsole out(broken);
  RunLog log(out, FakeClock());
  log.SetLogName(file_.string());
  EXPECT_THROW(log.LogLine("x"), IoError);
}

TEST(RunLogClock, LocalTimeOfDayMatchesLocalClock) {
  // This clock has whole seconds only, so it can lag the reading by up to 999 ms. With before and
  // after both 5000, a reading of 5999 is still right, hence the upper bound of after + 1000.
  auto localMs = [] {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return static_cast<int64_t>((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000;
  };
  const int64_t before = localMs();
  const int32_t reading = RunLog::LocalTimeOfDayMs();
  const int64_t after = localMs();
  ASSERT_GE(reading, 0);
  ASSERT_LT(reading, 86400000);
  // Past midnight the count starts again near 0, and the bounds below would no longer enclose the
  // reading.
  if (after < before) GTEST_SKIP() << "midnight passed during the test";
  EXPECT_GE(reading, before);
  EXPECT_LT(reading, after + 1000);
}

}  // namespace
}  // namespace tessaro
