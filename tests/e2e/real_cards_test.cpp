// Real cards (tests/data/real-cards: nine archival cards scanned from the
// back and from the printed front, a duplex document scanner's pair cropped
// at the card, a photo of a printed front and a turned copy of it) read
// through the tessaro-read program as a user runs it: every picture gives its
// card's text exactly with no doubt, the fronts through the mirror image
// that --side auto reads (the duplex scanner's front shows its side by a
// form printed in a light ink, judged on the grey picture).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace tessaro {
namespace {

const std::string kCards = std::string(TESSARO_SOURCE_DIR) + "/tests/data/real-cards";

struct ProgramRun {
  int status;
  std::string out, err;
};

ProgramRun RunReader(const std::string& arguments) {
  const auto base =
      std::filesystem::temp_directory_path() / ("tessaro-real-" + std::to_string(::getpid()));
  const std::string out = base.string() + ".out", err = base.string() + ".err";
  const std::string command =
      std::string(TESSARO_BINARY_DIR) + "/bin/tessaro-read " + arguments + " >" + out + " 2>" + err;
  const int raw = std::system(command.c_str());
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

nlohmann::json Cards() {
  std::ifstream in(kCards + "/cards.json");
  return nlohmann::json::parse(in);
}

TEST(RealCards, EveryPictureReadsExactly) {
  const nlohmann::json cards = Cards();
  ASSERT_EQ(cards.size(), 22u);
  for (const auto& card : cards) {
    const std::string file = card["file"];
    const std::string text = card["text"];
    const bool front = card["side"] == "front";
    const ProgramRun run = RunReader("--json " + kCards + "/" + file);
    const nlohmann::json got = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(got.is_object()) << file << "\n" << run.out << run.err;
    EXPECT_EQ(got.value("text", ""), text) << file;
    EXPECT_TRUE(got["unknown_columns"].empty()) << file;
    EXPECT_TRUE(got["doubtful_columns"].empty()) << file;
    EXPECT_EQ(got["import"]["mirrored"], front) << file;
    EXPECT_EQ(run.status, 0) << file << "\n" << run.err;
    EXPECT_EQ(got["orientation_sure"], true) << file;
  }
}

TEST(RealCards, PlainOutputIsTheTextAlone) {
  const ProgramRun run =
      RunReader(kCards + "/nara-c04-02-front.png " + kCards + "/nara-c04-02-back.png");
  const std::string line = Cards()[4]["text"];
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, line + "\n" + line + "\n");
  // Standard error holds the run's summary line alone: no doubt, no refusal.
  EXPECT_EQ(
      run.err.rfind("tessaro-read: 2 files, 2 cards read, 0 refused, 0 doubtful, 0 failed, ", 0),
      0u)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace
}  // namespace tessaro
