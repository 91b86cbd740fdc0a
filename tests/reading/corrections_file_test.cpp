// The corrections file: what is saved is read back the same, a damaged or
// hostile file is refused with a clear reason (never a crash, never part of
// it taken), and a card is found again by its page and centroid.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "reading/corrections.h"

namespace tessaro {
namespace {

// A scratch directory that lives as long as the object. Its name holds only the process number, so
// processes running side by side stay apart, but two objects alive in one process would share the
// directory and the second would empty it. Keep one at a time.
class Folder {
 public:
  Folder() {
    path_ = std::filesystem::temp_directory_path() /
            ("tessaro-corrections-" + std::to_string(::getpid()));
    // Process numbers are used again, so an earlier run that did not finish may have left files
    // under the same name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Two cards on different pages with nearly the same centroid, so that only the page tells them
// apart. The columns cover an unknown character corrected to "A" (rows 12 and 1), a known one
// corrected to "?", and one corrected to a blank without punches.
PictureCorrections Sample() {
  CardCorrections a;
  a.page = 1;
  a.card = 17003;
  a.centroid = {612.5, 380.25};
  a.columns = {{5, "?", "A", "O  O        "}, {72, "B", "?", "OOO         "}};
  CardCorrections b;
  b.page = 2;
  b.card = 4;
  b.centroid = {612.0, 380.0};
  b.columns = {{1, "X", " ", "            "}};
  return {{a, b}};
}

TEST(CorrectionsFile, WhatIsSavedIsReadBack) {
  Folder folder;
  const std::string file = CorrectionsFileFor(folder.File("scan.png"));
  EXPECT_EQ(file, folder.File("scan.png.tessaro.json"));
  // No file yet means no corrections, which is an empty result and not an error.
  EXPECT_EQ(LoadCorrections(file), std::nullopt);

  SaveCorrections(file, Sample());
  const std::optional<PictureCorrections> back = LoadCorrections(file);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->cards.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back->cards[i].page, Sample().cards[i].page);
    EXPECT_EQ(back->cards[i].card, Sample().cards[i].card);
    EXPECT_EQ(back->cards[i].centroid, Sample().cards[i].centroid);
    EXPECT_EQ(back->cards[i].columns, Sample().cards[i].columns);
  }

  // Nothing left to keep: the file goes.
  PictureCorrections none = Sample();
  // The cards stay in the list but have no columns left, and that alone counts as nothing to keep.
  for (CardCorrections& c : none.cards) c.columns.clear();
  SaveCorrections(file, none);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(CorrectionsFile, ACardIsFoundByPageAndNearestCentroid) {
  const PictureCorrections c = Sample();
  // The point lies about 3.7 from the first centroid and 4.2 from the second, near enough to both,
  // so the page decides. The result points into c itself and is valid only as long as c is.
  EXPECT_EQ(c.Find(1, {615, 383}), &c.cards[0]);
  EXPECT_EQ(c.Find(2, {615, 383}), &c.cards[1]);
  // One unit beyond the tolerance in x alone: the only card of the page is still not taken.
  EXPECT_EQ(c.Find(1, {612.5 + kCentroidTolerance + 1, 380.25}), nullptr);
  EXPECT_EQ(c.Find(3, {612, 380}), nullptr);
}

TEST(CorrectionsFile, DamagedTextIsRefusedWithTheReason) {
  const std::string card = R"("page":1,"card":1,"centroid":[1,2])";
  // Wraps one column entry in a document that is otherwise valid, so a refusal can only come from
  // that entry.
  auto withColumn = [&](const std::string& column) {
    return R"({"version":1,"cards":[{)" + card + R"(,"columns":[)" + column + "]}]}";
  };
  const std::string good = R"("column":3,"read":"A","corrected":"B","punches":"O        O  ")";
  struct Case {
    std::string text;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"", "not JSON"},
      {"[1, 2]", "not a JSON object"},
      {R"({"cards":[]})", "\"version\" missing"},
      {R"({"version":2,"cards":[]})", "version 2 (this program reads version 1)"},
      {R"({"version":"1","cards":[]})", "\"version\" is not a whole number"},
      {R"({"version":1,"cards":{}})", "\"cards\" is not a list"},
      {R"({"version":1,"cards":[7]})", "card entry 1 is not an object"},
      {R"({"version":1,"cards":[{"page":0,"card":1,"centroid":[1,2],"columns":[]}]})",
       "\"page\" out of range"},
      {R"({"version":1,"cards":[{"page":1,"card":1,"centroid":[1],"columns":[]}]})",
       "\"centroid\" is not two numbers"},
      {R"({"version":1,"cards":[{"page":1,"card":1,"centroid":[1e400,2],"columns":[]}]})",
       "not JSON"},
      {R"({"version":1,"cards":[{"page":1,"card":18446744073709551615,"centroid":[1,2],"columns":[]}]})",
       "\"card\" out of range"},
      {withColumn(R"({"column":0,"read":"A","corrected":"B","punches":"O        O  "})"),
       "\"column\" out of range"},
      {withColumn(R"({"column":3,"read":"A","corrected":"BC","punches":"O        O  "})"),
       "\"corrected\" is not one printable character"},
      {withColumn(R"({"column":3,"read":"A","corrected":"\u0007","punches":"O        O  "})"),
       "\"corrected\" is not one printable character"},
      {withColumn(R"({"column":3,"read":"A","corrected":"B","punches":"O        O"})"),
       "\"punches\" is not 12 marks"},
      {withColumn(R"({"column":3,"read":"A","corrected":"B","punches":"X        O  "})"),
       "\"punches\" is not 12 marks"},
      {withColumn(R"({"column":3,"corrected":"B","punches":"O        O  "})"), "\"read\" missing"},
      {withColumn("{" + good + "},{" + good + "}"), "column 3 given twice"},
      {std::string(100000, '[') + std::string(100000, ']'), "not a JSON object"},
  };
  for (const Case& c : cases) {
    // Caught by hand because the wording is checked too: it must start with the file name and
    // contain the reason. An exception of another type is not caught here and fails the test.
    try {
      ParseCorrections(c.text, "f.json");
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 200);
    } catch (const CorrectionsError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("f.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << c.text.substr(0, 200) << "\n" << what;
    }
  }
  // The counterpart to the refusals: the same entry given once is accepted, so the case with two
  // of them fails for the repetition alone.
  EXPECT_NO_THROW(ParseCorrections(withColumn("{" + good + "}"), "f.json"));
}

TEST(CorrectionsFile, FilesThatAreNoCorrectionsFileAreRefusedUnread) {
  Folder folder;
  const std::string big = folder.File("big.tessaro.json");
  std::ofstream{big}.close();
  // Grows the empty file to one byte over the limit without writing the contents. The expected
  // reason is the size, not bad JSON, so the size has to be checked before parsing.
  std::filesystem::resize_file(big, kMaxCorrectionsBytes + 1);
  const std::string fifo = folder.File("fifo.tessaro.json");
  // A plain open for reading would wait here for a writer, so the kind of file must be found out
  // without such an open.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string dir = folder.File("dir.tessaro.json");
  std::filesystem::create_directory(dir);
  struct Case {
    std::string file;
    const char* reason;
  };
  for (const Case& c : {Case{big, "too large"}, Case{fifo, "not a regular file"},
                        Case{dir, "not a regular file"}}) {
    try {
      LoadCorrections(c.file);
      ADD_FAILURE() << c.file;
    } catch (const CorrectionsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tessaro
