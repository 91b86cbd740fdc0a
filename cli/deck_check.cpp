/*
 * Turns a card's sequence columns into an ordered key, compares it with the key before it and with
 * the set of keys seen so far, and finds gaps from that set at the end. Add updates the set, the
 * previous key and the counters; Finish only reads them, so it reports on the cards added up to
 * that call.
 */
#include "cli/deck_check.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>

#include "reading/pipeline.h"

namespace tessaro {

namespace {

// More trailing digits than this cannot be a card's sequence number as an
// integer (and would overflow); such a field orders by its text alone.
constexpr size_t kMaxSequenceDigits = 18;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// For "MAIN0040", digits walks back from 8 to 4, giving prefix "MAIN" and number 40. The trimmed
// text stays in the key, so "MAIN40" has the same number but is a different key.
std::optional<SequenceKey> KeyOfField(const std::string& field) {
  const size_t begin = field.find_first_not_of(' ');
  if (begin == std::string::npos) return std::nullopt;
  const size_t end = field.find_last_not_of(' ') + 1;
  SequenceKey key;
  key.field = field.substr(begin, end - begin);
  if (key.field.find('?') != std::string::npos) return std::nullopt;
  size_t digits = key.field.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(key.field[digits - 1]))) --digits;
  const size_t count = key.field.size() - digits;
  // With no trailing digits, or 19 and more, the whole text becomes the prefix and number stays
  // empty, which also keeps stoll within range.
  if (count > 0 && count <= kMaxSequenceDigits) {
    key.prefix = key.field.substr(0, digits);
    key.number = std::stoll(key.field.substr(digits));
  } else {
    key.prefix = key.field;
  }
  return key;
}

SequencePlace DeckCheck::Add(const std::string& text, const std::string& who, std::ostream& err) {
  SequencePlace place;
  // Column 73 is offset 72. Text that ends before the first column leaves the field empty, so the
  // card counts as one without a key.
  const size_t from = static_cast<size_t>(first_ - 1);
  if (text.size() > from) place.field = text.substr(from, static_cast<size_t>(last_ - first_ + 1));
  place.key = KeyOfField(place.field);
  ++cards_;
  // Returning here leaves previous_ alone: the next card is compared with the last one that had a
  // key.
  if (!place.key) {
    ++withoutKey_;
    err << who << ": no sequence number in columns " << first_ << "-" << last_ << " ("
        << Quoted(place.field) << ")\n";
    return place;
  }
  if (!seen_.insert(*place.key).second) {
    place.duplicate = true;
    ++duplicates_;
    err << who << ": sequence " << Quoted(place.key->field) << " duplicated\n";
  }
  if (previous_ && *place.key < *previous_) {
    place.outOfOrder = true;
    ++outOfOrder_;
    err << who << ": sequence " << Quoted(place.key->field) << " out of order (after "
        << Quoted(previous_->field) << ")\n";
  }
  // Replaced even when this card was out of order, so 10, 50, 20, 30 reports only 20.
  previous_ = place.key;
  return place;
}

void DeckCheck::Finish(std::ostream& err) const {
  // Numbers by prefix, in order (the set is sorted by prefix, then number).
  std::map<std::string, std::vector<SequenceKey>> runs;
  // The set holds a repeated key once and sorts cards that came out of order, so neither makes a
  // false gap.
  for (const SequenceKey& key : seen_)
    if (key.number) runs[key.prefix].push_back(key);
  // Each gap is below 10^18 (at most 18 digits), but their sum over many
  // runs may pass the largest int64_t: it saturates and says so.
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  int64_t missing = 0;
  bool saturated = false;
  for (const auto& [prefix, keys] : runs) {
    if (keys.size() < 2) continue;
    std::map<int64_t, int> steps;
    // "A1" and "A01" are neighbours with gap 0; leaving them out keeps step above zero for the
    // division below.
    for (size_t i = 1; i < keys.size(); ++i)
      if (*keys[i].number > *keys[i - 1].number) ++steps[*keys[i].number - *keys[i - 1].number];
    if (steps.empty()) continue;
    // The deck's step: the most common gap (the smallest of equally common ones).
    const int64_t step = std::max_element(steps.begin(), steps.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                         })->first;
    for (size_t i = 1; i < keys.size(); ++i) {
      const int64_t gap = *keys[i].number - *keys[i - 1].number;
      if (gap <= step) continue;
      // With step 10, a gap of 30 lacks 2 cards (3 steps, less the card that ends the gap), and a
      // gap of 25 also lacks 2.
      const int64_t absent = std::max<int64_t>(1, gap / step - (gap % step == 0 ? 1 : 0));
      // Compared by subtraction, because missing + absent could itself overflow.
      if (absent > kMost - missing) {
        missing = kMost;
        saturated = true;
      } else {
        missing += absent;
      }
      err << "deck: " << absent << " card(s) missing between " << Quoted(keys[i - 1].field)
          << " and " << Quoted(keys[i].field) << "\n";
    }
  }
  err << "deck: " << cards_ << " card(s), " << outOfOrder_ << " out of order, " << duplicates_
      << " duplicated, " << missing << (saturated ? " or more" : "") << " missing, " << withoutKey_
      << " without a sequence number\n";
}

std::optional<std::pair<int, int>> ParseColumnRange(const std::string& text) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == text.size()) return std::nullopt;
  const std::string a = text.substr(0, dash), b = text.substr(dash + 1);
  auto allDigits = [](const std::string& s) {
    // The length limit keeps stoi in range; all_of accepts an empty string, so the dash test above
    // must rule out empty halves.
    return s.size() <= 2 && std::all_of(s.begin(), s.end(), [](char c) {
             return std::isdigit(static_cast<unsigned char>(c));
           });
  };
  if (!allDigits(a) || !allDigits(b)) return std::nullopt;
  const int first = std::stoi(a), last = std::stoi(b);
  if (first < 1 || first > last || last > kCardColumns) return std::nullopt;
  return std::make_pair(first, last);
}

}  // namespace tessaro
