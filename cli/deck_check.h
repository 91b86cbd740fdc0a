// The order of a deck from the sequence field its cards carry (columns
// 73-80 unless told otherwise). Cards are added in input order; each gets
// its place at once (out of order against the card before it, or a duplicate
// of one seen earlier), so results can stream out. Finish reports the gaps.
//
// A field's key: its text without leading and trailing blanks, split into a
// prefix and the number its trailing digits make ("MAIN0040" is "MAIN", 40).
// Keys order by prefix, then number, then text. A blank field, or one with a
// character the code table does not know ("?"), gives no key.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace tessaro {

struct SequenceKey {
  std::string prefix;
  std::optional<int64_t> number;
  std::string field;
  auto operator<=>(const SequenceKey&) const = default;
};

// The key of a sequence field, or nothing.
std::optional<SequenceKey> KeyOfField(const std::string& field);

// Where a card stands in its deck.
struct SequencePlace {
  std::string field;               // the columns' text as decoded (blanks kept)
  std::optional<SequenceKey> key;  // none: blank or unknown characters
  bool outOfOrder = false;         // its key is below the key of the card before it
  bool duplicate = false;          // a card before it had the same key
};

class DeckCheck {
 public:
  // first, last: card columns (1-based, first <= last <= 80).
  DeckCheck(int first, int last) : first_(first), last_(last) {}

  // The place of the next card of the deck; text holds its decoded columns
  // from 1 (at least `last` of them). Reports out-of-order and duplicated
  // cards and unusable fields on err, naming the card by `who`.
  SequencePlace Add(const std::string& text, const std::string& who, std::ostream& err);

  // Reports the numbers missing in each run of one prefix (judged by the
  // most common step between neighbouring numbers) and a summary line.
  void Finish(std::ostream& err) const;

 private:
  int first_, last_;
  std::optional<SequenceKey> previous_;
  std::set<SequenceKey> seen_;
  int64_t cards_ = 0, outOfOrder_ = 0, duplicates_ = 0, withoutKey_ = 0;
};

// Parses "A-B" (card columns, 1 <= A <= B <= 80); nothing when malformed.
std::optional<std::pair<int, int>> ParseColumnRange(const std::string& text);

}  // namespace tessaro
