// The batch contract of cluster engines: --shard K/N parts of the sorted
// list, the picture's SHA-256 in every JSON record, and --resume FILE
// mending what a kill left and appending the rest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "base/sha256.h"
#include "cli/shard_select.h"
#include "tests/batch/batch_fixture.h"

namespace tessaro {
namespace {

using namespace testing;

// A file that cannot be opened gives an empty string and no error, so a caller expecting content
// must compare it.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes can be read back
// right after the call.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(Sha256, KnownDigestsAndOnlyRegularFiles) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  TempFolder folder;
  // More than one read's worth of bytes.
  const std::string big(200000, 'x');
  WriteAll(folder.File("big"), big);
  // The digest of a file read in pieces must equal that of the same bytes hashed at once.
  EXPECT_EQ(RegularFileSha256(folder.File("big")), Sha256Hex(big));
  EXPECT_EQ(RegularFileSha256(folder.File("absent")), std::nullopt);
  EXPECT_EQ(RegularFileSha256(folder.File("")), std::nullopt);  // the folder itself
  // A FIFO without a writer: refused at once, not waited on.
  ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0600), 0);
  EXPECT_EQ(RegularFileSha256(folder.File("fifo")), std::nullopt);
}

TEST(Shard, ParsesKOverN) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  struct Case {
    std::string text;
    std::optional<std::pair<uint64_t, uint64_t>> parsed;
  };
  // Accepted are plain digits with 1 <= K <= N, both within 64 bits. 18446744073709551616 is one
  // above the maximum and must be refused, not wrapped to 0; signs, blanks and trailing characters
  // are refused too.
  const Case cases[] = {
      {"1/1", std::pair<uint64_t, uint64_t>{1, 1}},
      {"3/40", std::pair<uint64_t, uint64_t>{3, 40}},
      {"18446744073709551615/18446744073709551615", std::pair{kMax, kMax}},
      {"0/3", std::nullopt},
      {"4/3", std::nullopt},
      {"1/0", std::nullopt},
      {"1/18446744073709551616", std::nullopt},
      {"-1/3", std::nullopt},
      {"+1/3", std::nullopt},
      {" 1/3", std::nullopt},
      {"1/3x", std::nullopt},
      {"1/", std::nullopt},
      {"/3", std::nullopt},
      {"1", std::nullopt},
      {"1/2/3", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto shard = ParseShard(c.text);
    // Stopping here on a mismatch keeps the code below from reading an empty expected value.
    ASSERT_EQ(shard.has_value(), c.parsed.has_value()) << c.text;
    if (shard) {
      EXPECT_EQ(shard->index, c.parsed->first) << c.text;
      EXPECT_EQ(shard->count, c.parsed->second) << c.text;
    }
  }
}

TEST(Shard, PartsInOrderAreTheSortedListInNearlyEqualParts) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (size_t total : {0, 1, 5, 7, 10}) {
    std::vector<std::string> list;
    // Multiplying by 7 modulo 10 gives distinct digits out of order (0, 7, 4, 1, 8, ...), so a
    // part taken without sorting first would show.
    for (size_t i = 0; i < total; ++i) list.push_back("scan" + std::to_string((i * 7) % 10));
    std::vector<std::string> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    for (uint64_t count : {1, 2, 3, 7, 12}) {
      std::vector<std::string> joined;
      // The starting values are the extremes the other way round, so the first part replaces both.
      size_t smallest = total, largest = 0;
      for (uint64_t k = 1; k <= count; ++k) {
        const auto part = TakeShard(list, {k, count});
        smallest = std::min(smallest, part.size());
        largest = std::max(largest, part.size());
        joined.insert(joined.end(), part.begin(), part.end());
      }
      EXPECT_EQ(joined, sorted) << total << " in " << count;
      // Ten names in 3 parts must come as 3, 3 and 4 in some order; 7 names in 12 parts give sizes
      // of 0 and 1 only.
      EXPECT_LE(largest - smallest, 1u) << total << " in " << count;
    }
    // N as large as it goes: no overflow, the last part holds the last name.
    if (total > 0) {
      EXPECT_EQ(TakeShard(list, {kMax, kMax}), std::vector<std::string>{sorted.back()});
      EXPECT_TRUE(TakeShard(list, {1, kMax}).empty());
    }
  }
}

// Four scans (one missing) whose names sort otherwise than they are given.
struct Batch {
  TempFolder folder;
  ReadOptions options;
  Batch() {
    options.json = true;
    // Two jobs may finish in either order, yet the tests compare outputs byte for byte, so the
    // records have to follow the order of the list.
    options.jobs = 2;
    options.scans = {WriteCard(folder, "d.bmp", "CARD D"), WriteCard(folder, "b.bmp", "CARD B"),
                     folder.File("c-missing.bmp"), WriteCard(folder, "a.bmp", "CARD A")};
  }
};

std::vector<nlohmann::json> Objects(const std::vector<std::string>& lines) {
  std::vector<nlohmann::json> objects;
  for (const std::string& line : lines) objects.push_back(nlohmann::json::parse(line));
  return objects;
}

TEST(Shard, PartsReadTogetherGiveTheSortedRunWithDigests) {
  Batch batch;
  ReadOptions sorted = batch.options;
  // The scans share one folder, so sorting the full paths puts them as a, b, c-missing, d.
  std::sort(sorted.scans.begin(), sorted.scans.end());
  const BatchRun whole = RunReader(sorted);
  ASSERT_EQ(whole.lines.size(), 4u) << whole.out;
  // The missing scan still has a record, which makes four lines, and it is what turns the status
  // bad.
  EXPECT_EQ(whole.status, kReadBadScan);

  std::string joined;
  for (uint64_t k = 1; k <= 3; ++k) {
    ReadOptions part = batch.options;
    part.shard = ShardSpec{k, 3};
    // The outputs are joined with nothing between them, so each part must end its last record with
    // a newline, and no part may add a header or footer.
    joined += RunReader(part).out;
  }
  EXPECT_EQ(joined, whole.out);

  // Every record names its picture's digest; the missing scan's is null.
  for (const nlohmann::json& j : Objects(whole.lines)) {
    const std::string file = j.at("file").get<std::string>();
    if (file == batch.folder.File("c-missing.bmp")) {
      EXPECT_TRUE(j.at("picture_sha256").is_null());
    } else {
      EXPECT_EQ(j.at("picture_sha256"), Sha256Hex(ReadAll(file))) << file;
    }
  }

  // More parts than scans: some parts are empty, and that is no failure.
  ReadOptions empty = batch.options;
  // Four scans cut in nine leave the first part without any.
  empty.shard = ShardSpec{1, 9};
  const BatchRun none = RunReader(empty);
  EXPECT_EQ(none.status, kReadOk);
  EXPECT_EQ(none.out, "");
}

// The line that ends the summary on err.
std::string Summary(const std::string& err) {
  // Searching from the end skips earlier messages that start with the same words. Without a
  // summary the result is empty, and the callers' searches then fail.
  const size_t at = err.rfind("tessaro-read: ");
  return at == std::string::npos ? "" : err.substr(at);
}

TEST(Resume, WhatAKillLeftIsMendedAndTheRestAppended) {
  Batch batch;
  const BatchRun plain = RunReader(batch.options);
  ASSERT_EQ(plain.lines.size(), 4u);
  const std::string whole = plain.out;
  // Both offsets point just past a newline, so the bytes before secondLine are exactly one record
  // and those before thirdLine exactly two.
  const size_t secondLine = whole.find('\n') + 1;
  const size_t thirdLine = whole.find('\n', secondLine) + 1;

  struct Case {
    const char* what;
    std::optional<std::string> before;  // FILE's bytes; nothing: no FILE
    int skipped;
  };
  // The number skipped is that of whole pictures in the file less the last one, which is dropped
  // and read again. With two pictures d is skipped and b read again; with everything d, b and the
  // missing scan are skipped and only a is read.
  const Case cases[] = {
      {"no file yet", std::nullopt, 0},
      {"an empty file", "", 0},
      {"cut in the first line", whole.substr(0, 10), 0},
      // The last whole picture is read again: its later cards may be missing.
      {"one picture and a cut line", whole.substr(0, secondLine + 5), 0},
      {"two pictures, cut right after a line", whole.substr(0, thirdLine), 1},
      {"two pictures and a cut line", whole.substr(0, thirdLine + 30), 1},
      {"everything", whole, 3},
  };
  for (const Case& c : cases) {
    const std::string file = batch.folder.File("out.jsonl");
    // The case before left a complete file, which would otherwise pass for this case's starting
    // point.
    std::filesystem::remove(file);
    if (c.before) WriteAll(file, *c.before);
    ReadOptions options = batch.options;
    options.resume = file;
    const BatchRun run = RunReader(options);
    // With a resume file the records go there and standard output stays empty.
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(ReadAll(file), whole) << c.what;
    // Once the missing scan's record is kept, the scan is not tried again, so the run has no bad
    // scan and ends well. In the other cases it is tried in this run and fails.
    EXPECT_EQ(run.status, c.skipped >= 3 ? kReadOk : kReadBadScan) << c.what << run.err;
    EXPECT_NE(Summary(run.err).find(", " + std::to_string(c.skipped) + " skipped (already in " +
                                    file + ")"),
              std::string::npos)
        << c.what << ": " << run.err;
  }
}

TEST(Resume, APictureWithOnlySomeOfItsCardsWrittenIsReadAgain) {
  // The sample deck: three cards in one scan. A kill after its first card's
  // line leaves a whole line, but not the whole picture.
  TempFolder folder;
  const std::string deck = folder.File("deck.bmp");
  std::filesystem::copy_file(std::string(TESSARO_SOURCE_DIR) + "/data/samples/deck.bmp", deck);
  ReadOptions options;
  options.json = true;
  options.scans = {WriteCard(folder, "a.bmp", "CARD A"), deck};
  const BatchRun plain = RunReader(options);
  // One line for the single card and three for the deck.
  ASSERT_EQ(plain.lines.size(), 4u) << plain.err;
  for (size_t deckLines : {1, 2}) {
    const std::string file = folder.File("out" + std::to_string(deckLines) + ".jsonl");
    // The file starts with the single card's line, followed by one or two of the deck's three. The
    // deck is the last picture in it, so its lines must be taken out and all three written anew,
    // while the single card is skipped.
    std::string before = plain.lines[0] + '\n';
    for (size_t i = 0; i < deckLines; ++i) before += plain.lines[1 + i] + '\n';
    WriteAll(file, before);
    options.resume = file;
    const BatchRun run = RunReader(options);
    EXPECT_EQ(ReadAll(file), plain.out) << deckLines;
    EXPECT_NE(run.err.find(", 1 skipped"), std::string::npos) << run.err;
  }
}

TEST(Resume, ANameThatIsNotUtf8IsKnownByItsBytes) {
  TempFolder folder;
  ReadOptions options;
  options.json = true;
  // The byte 0xff cannot occur in UTF-8, and it is followed by a real backslash and an x, so any
  // escaping of the first must remain distinct from the second.
  options.scans = {WriteCard(folder, "a\xff\\x.bmp", "CARD A"),
                   WriteCard(folder, "b.bmp", "CARD B")};
  const BatchRun plain = RunReader(options);
  ASSERT_EQ(plain.lines.size(), 2u);
  // Without this member the record could not tell the name's exact bytes, and the skip checked
  // below would have nothing to match.
  ASSERT_NE(plain.lines[0].find("file_bytes"), std::string::npos) << plain.lines[0];
  const std::string file = folder.File("out.jsonl");
  WriteAll(file, plain.out);
  options.resume = file;
  const BatchRun run = RunReader(options);
  EXPECT_EQ(ReadAll(file), plain.out);
  // The first picture is the one skipped, so its odd name was recognised; the second is read again
  // as the last in the file.
  EXPECT_NE(run.err.find(", 1 skipped"), std::string::npos) << run.err;
}

TEST(Resume, AReplacedPictureIsReadAgain) {
  Batch batch;
  const std::string file = batch.folder.File("out.jsonl");
  ReadOptions options = batch.options;
  options.resume = file;
  // The first run writes d, b, the missing scan and a, in that order.
  ASSERT_EQ(RunReader(options).status, kReadBadScan);
  const std::string first = ReadAll(file);

  // The name stays and the content changes, so the old record no longer matches the picture, and a
  // skip by name alone would miss the new card.
  WriteCard(batch.folder, "d.bmp", "CARD D AGAIN");
  RunReader(options);
  const auto lines = Objects([&] {
    std::vector<std::string> l;
    std::istringstream in(ReadAll(file));
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
  }());
  // The old lines stay, but the last picture's; then the new d, then a again.
  ASSERT_EQ(lines.size(), 5u) << ReadAll(file);
  // The first newline found backwards from size - 2, thus before the closing one, ends the last
  // record but one. The comparison covers everything up to there: the old d, b and the missing
  // scan.
  EXPECT_EQ(ReadAll(file).substr(0, first.rfind('\n', first.size() - 2) + 1),
            first.substr(0, first.rfind('\n', first.size() - 2) + 1));
  EXPECT_EQ(lines[3].at("text"), Pad72("CARD D AGAIN"));
  EXPECT_EQ(lines[4].at("text"), Pad72("CARD A"));
}

TEST(Resume, RefusedBeforeAnythingIsReadOrWritten) {
  Batch batch;
  const std::string notJson = batch.folder.File("notes.txt");
  WriteAll(notJson, "CARD A\n");
  const std::string otherJson = batch.folder.File("other.jsonl");
  // Valid JSON is not enough: without a file member the line cannot be a record of this reader.
  WriteAll(otherJson, "{\"text\":\"no file member\"}\n");
  const std::string link = batch.folder.File("link.jsonl");
  std::filesystem::create_symlink(otherJson, link);
  const std::string fifo = batch.folder.File("fifo.jsonl");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string locked = batch.folder.File("locked.jsonl");
  WriteAll(locked, "");
  // A flock lock belongs to the open file description, not to the process, so the reader's own
  // open of this file in the same process conflicts with it. The descriptor must stay open until
  // the cases are through.
  const int lockFd = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lockFd, 0);
  ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);

  struct Case {
    std::string file;
    bool json, sort;
    std::string message;
  };
  const Case cases[] = {
      {notJson, true, false, "notes.txt: line 1 is not a JSON object of tessaro-read --json"},
      {otherJson, true, false, "other.jsonl: line 1 is not a JSON object"},
      {link, true, false, "link.jsonl: a symbolic link"},
      {fifo, true, false, "fifo.jsonl: not a regular file"},
      {batch.folder.File(""), true, false, "Is a directory"},
      {locked, true, false, "locked.jsonl: another run is appending to it"},
      {batch.options.scans[0], true, false, "same file"},
      {otherJson, false, false, "--resume needs --json"},
      {otherJson, true, true, "--resume needs --json and cannot be used with --sort"},
  };
  for (const Case& c : cases) {
    // Opening a FIFO for reading waits for a writer, so the test must not read this one itself.
    const std::string before = c.file == fifo ? "" : ReadAll(c.file);
    ReadOptions options = batch.options;
    options.resume = c.file;
    options.json = c.json;
    options.deck = options.sort = c.sort;
    const BatchRun run = RunReader(options);
    EXPECT_EQ(run.status, kReadBadScan) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.file << ": " << run.err;
    // The cards' texts all begin with this word, so its absence from the messages supports that no
    // scan was read.
    EXPECT_EQ(run.err.find("CARD"), std::string::npos) << "nothing read: " << run.err;
    if (c.file != fifo) {
      // A refused file must keep every byte, even one whose content is not in the expected form.
      EXPECT_EQ(ReadAll(c.file), before) << c.file;
    }
  }
  ::close(lockFd);
  // One case named the first scan as the resume file; it must still begin with the BMP signature.
  EXPECT_EQ(ReadAll(batch.options.scans[0]).substr(0, 2), "BM");
}

}  // namespace
}  // namespace tessaro
