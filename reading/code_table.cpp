// The card code table file; the pipeline reads it anew for every decoded card.
#include "reading/code_table.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/errors.h"
#include "reading/pipeline.h"

namespace tessaro {

namespace {

constexpr int kEntries = 62;
constexpr size_t kLastPosition = 66;  // position k + 4 for k = 62
// Lines longer than this are not a code table; reading stops there so that a
// huge or binary file cannot exhaust memory.
constexpr size_t kMaximumLineLength = 4096;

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

}  // namespace

CodeTableLoad LoadCodeTableFile(const std::string& name, CodeTableEntries& CodeTable) {
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) return {CodeTableLoad::Outcome::Missing, name};
  if (std::filesystem::is_directory(name, ec)) throw IoError(name, std::strerror(EISDIR));
  std::ifstream in(name, std::ios::binary);
  if (!in) throw IoError(name, std::strerror(errno));

  CodeTable[0] = "?";
  try {
    for (int line = 1; line <= 11; ++line) ReadLine(in);
    const std::string characters = ReadLine(in);
    // Every character must be there: a short character line is damaged.
    if (characters.size() < kLastPosition) throw DamagedTable{};
    for (int k = 1; k <= kEntries; ++k) CodeTable[k] = std::string(1, characters[k + 3]);
    ReadLine(in);
    for (int row = 1; row <= 12; ++row) {
      std::string marks = ReadLine(in);
      if (marks.empty()) throw DamagedTable{};
      // Editors strip trailing blanks: missing positions are unpunched.
      if (marks.size() < kLastPosition) marks.resize(kLastPosition, ' ');
      for (int k = 1; k <= kEntries; ++k) CodeTable[k].push_back(marks[k + 3]);
    }
  } catch (const DamagedTable&) {
    return {CodeTableLoad::Outcome::Damaged, name};
  }
  return {CodeTableLoad::Outcome::Loaded, name};
}

CodeTableLoad ReadingPipeline::LoadCodeTable() {
  return LoadCodeTableFile(CodeTableName, CodeTable);
}

}  // namespace tessaro
