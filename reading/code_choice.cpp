/*
 * Turns columns of punch marks into characters by looking them up in a code table, and ranks
 * candidate tables by how few columns they leave unknown. Recode applies one table to a card
 * already read and rebuilds the doubt that depends on it, while ChooseCode decodes the whole deck
 * under every candidate and compares the results. Both go through the same lookup, so an unknown
 * column means the same in each.
 */
#include "reading/code_choice.h"

#include <algorithm>

namespace tessaro {

namespace {

// Each entry is its character followed by 12 marks, so the comparison starts at position 1 and
// marks must match in full, length included. The first match wins where two entries share a
// pattern. Entry 0 is skipped because it only supplies the character for unknown columns.
char CharacterOf(const std::string& marks, const CodeTableEntries& table, bool& known) {
  for (size_t e = 1; e < table.size(); ++e) {
    if (table[e].compare(1, 12, marks) == 0) {
      known = true;
      return table[e][0];
    }
  }
  known = false;
  return table[0][0];
}

// Parentheses on every card that has any, balanced, and at least one pair.
bool BalancedParentheses(const std::vector<std::string>& texts) {
  bool any = false;
  for (const std::string& text : texts) {
    int depth = 0;
    for (char c : text) {
      if (c == '(') ++depth;
      // A closing parenthesis with none open fails at once, so ")(" is rejected although its
      // counts agree.
      if (c == ')' && --depth < 0) return false;
      any = any || c == '(';
    }
    if (depth != 0) return false;
  }
  return any;
}

}  // namespace

std::string DecodeColumns(const std::vector<std::string>& columns, const CodeTableEntries& table,
                          int64_t* unknown) {
  std::string text;
  for (const std::string& marks : columns) {
    bool known = false;
    text.push_back(CharacterOf(marks, table, known));
    // Added to, never reset: ChooseCode passes one counter through all the cards to get a deck
    // total.
    if (!known && unknown) ++*unknown;
  }
  return text;
}

void Recode(CardReading& reading, const CodeTableEntries& table) {
  const size_t decoded = std::min(reading.text.size(), reading.punched.size());
  std::string text;
  std::vector<int32_t> unknown;
  for (size_t k = 0; k < decoded; ++k) {
    bool known = false;
    text.push_back(CharacterOf(reading.punched[k], table, known));
    if (!known) unknown.push_back(static_cast<int32_t>(k) + 1);
  }
  reading.text = std::move(text);
  std::vector<int32_t> doubtful;
  // Both inputs must be in ascending order; unknown is, being filled by rising column number. Hole
  // doubt {3, 7} with unknown {7, 12} gives {3, 7, 12}.
  std::set_union(reading.holeDoubtColumns.begin(), reading.holeDoubtColumns.end(), unknown.begin(),
                 unknown.end(), std::back_inserter(doubtful));
  // A column doubtful only for its character is so under this table or not at all.
  for (size_t k = 0; k < reading.columnDoubt.size(); ++k) {
    ColumnDoubtReason& why = reading.columnDoubt[k];
    // A reason that comes from the holes outranks an unknown character and does not change with
    // the table.
    if (why != ColumnDoubtReason::None && why != ColumnDoubtReason::Unknown) continue;
    why = std::binary_search(unknown.begin(), unknown.end(), static_cast<int32_t>(k) + 1)
              ? ColumnDoubtReason::Unknown
              : ColumnDoubtReason::None;
  }
  reading.unknownColumns = std::move(unknown);
  reading.doubtfulColumns = std::move(doubtful);
}

// The text and unknownColumns stay as they are, so the unknown characters can still be reported.
void KeepHoleDoubtOnly(CardReading& reading) {
  reading.doubtfulColumns = reading.holeDoubtColumns;
  for (ColumnDoubtReason& why : reading.columnDoubt)
    if (why == ColumnDoubtReason::Unknown) why = ColumnDoubtReason::None;
}

CodeChoice ChooseCode(const std::vector<CodeCandidate>& candidates,
                      const std::vector<std::vector<std::string>>& cards) {
  CodeChoice choice;
  std::vector<std::vector<std::string>> readings(candidates.size());
  for (size_t c = 0; c < candidates.size(); ++c) {
    int64_t unknown = 0;
    for (const auto& card : cards)
      readings[c].push_back(DecodeColumns(card, candidates[c].entries, &unknown));
    choice.unknown.push_back(unknown);
  }
  // Without candidates there is no minimum to dereference below.
  if (candidates.empty()) return choice;
  const int64_t fewest = *std::min_element(choice.unknown.begin(), choice.unknown.end());
  std::vector<size_t> tied;
  for (size_t c = 0; c < candidates.size(); ++c)
    if (choice.unknown[c] == fewest) tied.push_back(c);
  choice.chosen = tied.front();
  if (tied.size() == 1) {
    int64_t next = -1;
    for (size_t c = 0; c < candidates.size(); ++c)
      if (c != choice.chosen && (next < 0 || choice.unknown[c] < next)) next = choice.unknown[c];
    // Counts of 2, 4 and 9 give a margin of 2, hence Thin; 2, 5 and 9 give 3, hence Clear. A sole
    // candidate leaves next at -1 and is Clear.
    choice.verdict = next >= 0 && next - fewest < kThinMargin ? CodeChoice::Verdict::Thin
                                                              : CodeChoice::Verdict::Clear;
    return choice;
  }
  const bool alike = std::all_of(tied.begin(), tied.end(),
                                 [&](size_t c) { return readings[c] == readings[tied.front()]; });
  // The verdict is still the default Clear. An empty deck with several candidates also ends here,
  // all counts being 0.
  if (alike) return choice;
  std::vector<size_t> balanced;
  for (size_t c : tied)
    if (BalancedParentheses(readings[c])) balanced.push_back(c);
  // With none or several balanced, the parentheses decide nothing and the first tied candidate
  // stays chosen.
  if (balanced.size() == 1) {
    choice.chosen = balanced.front();
    choice.verdict = CodeChoice::Verdict::Settled;
    return choice;
  }
  choice.verdict = CodeChoice::Verdict::Unsettled;
  return choice;
}

// Takes the same list, in the same order, that ChooseCode was given, since chosen and unknown are
// indexed by it.
std::string CodeChoice::Describe(const std::vector<CodeCandidate>& candidates) const {
  std::string counts;
  for (size_t c = 0; c < candidates.size(); ++c) {
    if (c == chosen) continue;
    counts += (counts.empty() ? "" : ", ") + candidates[c].name + " " + std::to_string(unknown[c]);
  }
  std::string text = "code " + candidates[chosen].name + ": " + std::to_string(unknown[chosen]) +
                     " unknown column(s) over the deck (" + counts + ")";
  switch (verdict) {
    case Verdict::Clear:
      break;
    case Verdict::Thin:
      text += "; thin margin: the deck holds few columns that tell the codes apart";
      break;
    case Verdict::Settled:
      text += "; tied with others, the only one whose reading has balanced parentheses";
      break;
    case Verdict::Unsettled:
      text += "; cannot tell: codes that read the deck differently tie, the first is taken";
      break;
  }
  return text;
}

}  // namespace tessaro
