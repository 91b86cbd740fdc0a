#include "reading/card_kind.h"

#include <algorithm>

#include "reading/deck_formats.h"

namespace tessaro {

namespace {

constexpr ColumnPunches kRows79 = 0x005;          // rows 7 and 9
constexpr ColumnPunches kObjectCardMark = 0x881;  // 12-2-9: EBCDIC 02

bool InSomeCode(const std::string& marks, const std::vector<const CodeTableEntries*>& codes) {
  return std::any_of(codes.begin(), codes.end(), [&](const CodeTableEntries* code) {
    for (size_t e = 1; e < code->size(); ++e)
      if ((*code)[e].compare(1, 12, marks) == 0) return true;
    return false;
  });
}

}  // namespace

const char* CardKindName(CardKind kind) { return kind == CardKind::Binary ? "binary" : "text"; }

CardKind ClassifyCard(const std::vector<std::string>& columns,
                      const std::vector<const CodeTableEntries*>& codes) {
  if (columns.empty()) return CardKind::Text;
  const ColumnPunches first = PunchesOfMarks(columns[0]);
  // Rows 7 and 9 together: no text code's character has them (the other rows
  // of a 7090 card's column 1 hold its word count).
  if ((first & kRows79) == kRows79) return CardKind::Binary;
  if (first == kObjectCardMark) return CardKind::Binary;
  size_t punched = 0, foreign = 0;
  for (const std::string& marks : columns) {
    if (PunchesOfMarks(marks) == 0) continue;
    ++punched;
    if (!InSomeCode(marks, codes)) ++foreign;
  }
  return 2 * foreign > punched ? CardKind::Binary : CardKind::Text;
}

}  // namespace tessaro
