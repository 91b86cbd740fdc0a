// The card code table file: line 12 holds the 62 characters at positions
// 5..66, one byte each; lines 14..25 their marks for the 12 row lines ("O"
// punched, space not). The pipeline reads it anew for every decoded card
// unless a table read once for the whole run is handed to it (UseCodeTable).
#include "reading/code_table.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/errors.h"
#include "reading/pipeline.h"

namespace tessaro {

namespace {

constexpr int kEntries = 62;
constexpr size_t kFirstPosition = 5;  // position k + 4 for k = 1
constexpr size_t kLastPosition = 66;  // position k + 4 for k = 62
// Lines longer than this are not a code table; reading stops there so that a
// huge or binary file cannot exhaust memory.
constexpr size_t kMaximumLineLength = 4096;
constexpr char kPunched = 'O';
constexpr char kUnpunched = ' ';

struct DamagedTable {};

// Reads one line (LF or CR LF); past the end of the file it gives an empty line.
std::string ReadLine(std::istream& in) {
  std::string line;
  char c;
  while (in.get(c)) {
    if (c == '\n') break;
    if (line.size() >= kMaximumLineLength) throw DamagedTable{};
    line.push_back(c);
  }
  if (in.bad()) throw DamagedTable{};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Bytes at position i and on that form one multi-byte UTF-8 character. A
// character line holds one byte per entry (ASCII, or a one-byte code page
// such as Latin-1): a UTF-8 character there would shift every later entry.
bool StartsUtf8Character(const std::string& line, size_t i) {
  const auto lead = static_cast<unsigned char>(line[i]);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return false;
  }
  if (i + length > line.size()) return false;
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(line[i + k]);
    if (b < 0x80 || b > 0xBF) return false;
  }
  return true;
}

}  // namespace

CodeTableFile ReadCodeTableFile(const std::string& name) {
  CodeTableFile table;
  table.load.file = name;
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) throw IoError(name, std::strerror(errno));
    table.load.outcome = CodeTableLoad::Outcome::Missing;
    return table;
  }
  if (S_ISDIR(info.st_mode)) throw IoError(name, std::strerror(EISDIR));
  // A pipe or device is never opened: opening a FIFO waits for a writer.
  if (!S_ISREG(info.st_mode)) throw IoError(name, "not a regular file");
  std::ifstream in(name, std::ios::binary);
  if (!in) throw IoError(name, std::strerror(errno));

  CodeTableEntries& entries = table.entries;
  entries[0] = "?";
  try {
    for (int line = 1; line <= 11; ++line) ReadLine(in);
    const std::string characters = ReadLine(in);
    // Every character must be there: a short character line is damaged.
    if (characters.size() < kLastPosition) throw DamagedTable{};
    for (size_t i = kFirstPosition - 1; i < kLastPosition; ++i) {
      if (StartsUtf8Character(characters, i)) throw DamagedTable{};
      // A control character (NUL, ESC, ...) would be written raw into the
      // text of every card that holds it: a terminal's escape, a cut string.
      const auto c = static_cast<unsigned char>(characters[i]);
      if (c < 0x20 || c == 0x7F) throw DamagedTable{};
    }
    for (int k = 1; k <= kEntries; ++k) entries[k] = std::string(1, characters[k + 3]);
    ReadLine(in);
    for (int row = 1; row <= 12; ++row) {
      std::string marks = ReadLine(in);
      if (marks.empty()) throw DamagedTable{};
      // Editors strip trailing blanks: missing positions are unpunched.
      if (marks.size() < kLastPosition) marks.resize(kLastPosition, kUnpunched);
      for (int k = 1; k <= kEntries; ++k) {
        const char mark = marks[k + 3];
        if (mark != kPunched && mark != kUnpunched) throw DamagedTable{};
        entries[k].push_back(mark);
      }
    }
  } catch (const DamagedTable&) {
    table.load.outcome = CodeTableLoad::Outcome::Damaged;
    return table;
  }
  table.load.outcome = CodeTableLoad::Outcome::Loaded;
  return table;
}

CodeTableLoad LoadCodeTableFile(const std::string& name, CodeTableEntries& entries) {
  CodeTableFile table = ReadCodeTableFile(name);
  if (table.load) entries = std::move(table.entries);
  return table.load;
}

CodeTableLoad ReadingPipeline::LoadCodeTable() {
  if (!sharedCodeTable_) return LoadCodeTableFile(CodeTableName, CodeTable);
  if (sharedCodeTable_->load) CodeTable = sharedCodeTable_->entries;
  return sharedCodeTable_->load;
}

}  // namespace tessaro
