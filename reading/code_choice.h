// Reading a card again under another code table, and picking the code a
// deck was punched in (--code auto).
//
// The choice: the code with the fewest unknown columns over the deck's text
// cards. Codes that tie but read the deck alike are no ambiguity (the first
// in the list is taken). A tie between readings that differ is settled for
// the one code whose reading has parentheses, balanced on every card that has
// any (a program's: a 026 FORTRAN deck's "(" and ")" read as "%" and "<" in
// the 029 code, a 029 deck's as "[" and "]" in the 1401 one); otherwise it is
// unsettled. A winner by fewer than kThinMargin unknown
// columns wins thinly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reading/code_table.h"
#include "reading/pipeline.h"

namespace tessaro {

// The text, unknown columns and doubtful columns (the holes' doubt with the
// unknown columns) of the reading under table; its punches stay.
void Recode(CardReading& reading, const CodeTableEntries& table);

// Only the holes' doubt is left (a binary card's columns, a deck record's
// punches): the unknown characters are no doubt.
void KeepHoleDoubtOnly(CardReading& reading);

// The characters of the columns under table, "?" for unknown ones, and how
// many are unknown.
std::string DecodeColumns(const std::vector<std::string>& columns, const CodeTableEntries& table,
                          int64_t* unknown = nullptr);

struct CodeCandidate {
  std::string name;
  CodeTableEntries entries;
};

inline constexpr int64_t kThinMargin = 3;

struct CodeChoice {
  enum class Verdict {
    Clear,     // fewest unknown columns by kThinMargin or more, or a tie read alike
    Thin,      // fewest unknown columns by less than kThinMargin
    Settled,   // a tie settled by the balanced parentheses
    Unsettled  // a tie between differing readings: the first of them is taken
  };
  size_t chosen = 0;
  Verdict verdict = Verdict::Clear;
  std::vector<int64_t> unknown;  // unknown columns over the deck, per candidate
  std::string Describe(const std::vector<CodeCandidate>& candidates) const;
};

// cards: every text card's 80 columns of marks (CardReading::punched).
CodeChoice ChooseCode(const std::vector<CodeCandidate>& candidates,
                      const std::vector<std::vector<std::string>>& cards);

}  // namespace tessaro
