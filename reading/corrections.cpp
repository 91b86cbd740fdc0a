/*
 * Turns a picture's corrections into JSON text and back, and moves that text to and from disk.
 * Loading opens and measures the file, reads it within a byte limit and parses it from the top
 * down: file, cards, columns. A failed check on the content throws through Damaged, with its place
 * handed down as text for the message. Saving drops cards without corrected columns and writes the
 * rest as one finished text. Find works on the result in memory, matching by page and distance.
 */
#include "reading/corrections.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/atomic_file.h"

namespace tessaro {

namespace {

constexpr size_t kMaxCards = 100000;
// Counted in bytes, not characters: one UTF-8 character may take up to four.
constexpr size_t kMaxReadBytes = 16;

[[noreturn]] void Damaged(const std::string& file, const std::string& what) {
  throw CorrectionsError(file + ": not a valid corrections file: " + what);
}

// The reference points into the parsed document and lives only as long as it does. find() gives
// end() on a value that is not an object, so callers test for an object first to get the truer
// message.
const nlohmann::json& Member(const nlohmann::json& object, const char* name,
                             const std::string& file, const std::string& where) {
  const auto it = object.find(name);
  if (it == object.end()) Damaged(file, where + ": \"" + name + "\" missing");
  return *it;
}

// Takes signed and unsigned integers but not 3.0, which JSON parses as a floating-point number.
// high must not be negative: the unsigned comparison would turn it into a huge bound.
int64_t Whole(const nlohmann::json& value, const char* name, int64_t low, int64_t high,
              const std::string& file, const std::string& where) {
  if (!value.is_number_integer())
    Damaged(file, where + ": \"" + name + "\" is not a whole number");
  // Unsigned values above the signed range compare as out of range too.
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(high))
    Damaged(file, where + ": \"" + name + "\" out of range");
  const int64_t v = value.get<int64_t>();
  if (v < low || v > high) Damaged(file, where + ": \"" + name + "\" out of range");
  return v;
}

// Twelve spaces pass too: a column may be corrected to no punches at all.
bool IsPunchMarks(const std::string& s) {
  return s.size() == 12 && std::all_of(s.begin(), s.end(), [](char c) { return c == 'O' || c == ' '; });
}

// One byte from space to "~". A byte above 0x7f fails whether char is signed (negative, below
// 0x20) or unsigned.
bool IsOneCharacter(const std::string& s) {
  return s.size() == 1 && s[0] >= 0x20 && s[0] <= 0x7e;
}

ColumnCorrection ParseColumn(const nlohmann::json& j, const std::string& file,
                             const std::string& where) {
  if (!j.is_object()) Damaged(file, where + " is not an object");
  ColumnCorrection c;
  // Read before the other members so that their error messages can name the column.
  c.column = static_cast<int32_t>(Whole(Member(j, "column", file, where), "column", 1, 80, file, where));
  const std::string here = where + " column " + std::to_string(c.column);
  const nlohmann::json& read = Member(j, "read", file, here);
  const nlohmann::json& corrected = Member(j, "corrected", file, here);
  const nlohmann::json& punches = Member(j, "punches", file, here);
  // The type test must come first: get_ref on a value that is not a string throws the JSON
  // library's own exception instead of a CorrectionsError.
  if (!read.is_string() || read.get_ref<const std::string&>().size() > kMaxReadBytes)
    Damaged(file, here + ": \"read\" is not a short string");
  if (!corrected.is_string() || !IsOneCharacter(corrected.get_ref<const std::string&>()))
    Damaged(file, here + ": \"corrected\" is not one printable character");
  if (!punches.is_string() || !IsPunchMarks(punches.get_ref<const std::string&>()))
    Damaged(file, here + ": \"punches\" is not 12 marks of \"O\" and space");
  c.read = read.get<std::string>();
  c.corrected = corrected.get<std::string>();
  c.punches = punches.get<std::string>();
  return c;
}

// index counts from 0, the message from 1: index 0 is reported as "card entry 1".
CardCorrections ParseCard(const nlohmann::json& j, const std::string& file, size_t index) {
  const std::string where = "card entry " + std::to_string(index + 1);
  if (!j.is_object()) Damaged(file, where + " is not an object");
  CardCorrections card;
  card.page = static_cast<int32_t>(Whole(Member(j, "page", file, where), "page", 1, 1000000, file, where));
  card.card = static_cast<int32_t>(
      Whole(Member(j, "card", file, where), "card", 0, INT32_MAX, file, where));
  const nlohmann::json& centroid = Member(j, "centroid", file, where);
  // The size is tested before the elements are touched, since indexing a const JSON array past its
  // end is undefined.
  if (!centroid.is_array() || centroid.size() != 2 || !centroid[0].is_number() ||
      !centroid[1].is_number())
    Damaged(file, where + ": \"centroid\" is not two numbers");
  card.centroid = {centroid[0].get<double>(), centroid[1].get<double>()};
  if (!std::isfinite(card.centroid.x) || !std::isfinite(card.centroid.y))
    Damaged(file, where + ": \"centroid\" is not finite");
  const nlohmann::json& columns = Member(j, "columns", file, where);
  if (!columns.is_array() || columns.size() > 80)
    Damaged(file, where + ": \"columns\" is not a list of at most 80 columns");
  for (const nlohmann::json& c : columns) card.columns.push_back(ParseColumn(c, file, where));
  // The file may list columns in any order. Sorting gives the ascending order CardCorrections
  // promises and brings equal columns together for the check below: 5, 3, 5 becomes 3, 5, 5, and
  // the last pair is caught.
  std::sort(card.columns.begin(), card.columns.end(),
            [](const ColumnCorrection& a, const ColumnCorrection& b) { return a.column < b.column; });
  for (size_t i = 1; i < card.columns.size(); ++i)
    if (card.columns[i].column == card.columns[i - 1].column)
      Damaged(file, where + ": column " + std::to_string(card.columns[i].column) + " given twice");
  return card;
}

std::string SystemText(int err) { return err != 0 ? std::strerror(err) : "input/output error"; }

}  // namespace

// The pointer goes into cards, so adding or removing cards may leave it dangling.
const CardCorrections* PictureCorrections::Find(int32_t page, RealPoint centroid) const {
  const CardCorrections* best = nullptr;
  // Starting from the tolerance makes one comparison do both jobs. With cards 12 and 7 pixels
  // away, 12 <= 20 takes the first and 7 <= 12 replaces it; exactly 20 still matches, and of two
  // equally near cards the later wins.
  double bestDistance = kCentroidTolerance;
  for (const CardCorrections& c : cards) {
    if (c.page != page) continue;
    const double d = std::hypot(c.centroid.x - centroid.x, c.centroid.y - centroid.y);
    if (d <= bestDistance) {
      best = &c;
      bestDistance = d;
    }
  }
  return best;
}

CardCorrections* PictureCorrections::Find(int32_t page, RealPoint centroid) {
  // as_const picks the const overload; without it this function would call itself without end.
  // Casting const away is sound because this object is not const here.
  return const_cast<CardCorrections*>(std::as_const(*this).Find(page, centroid));
}

std::string CorrectionsFileFor(const std::string& picture) { return picture + ".tessaro.json"; }

PictureCorrections ParseCorrections(const std::string& text, const std::string& file) {
  // The parser keeps its own stack (no recursion), so deep nesting costs
  // memory in proportion to the bounded text, never the call stack.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  // Exceptions are turned off in the parse call, so bad text comes back as a discarded value.
  if (j.is_discarded()) Damaged(file, "not JSON");
  if (!j.is_object()) Damaged(file, "not a JSON object");
  // Checked before the cards, so that a file of another format version is reported as such and not
  // as one with damaged members.
  const int64_t version = Whole(Member(j, "version", file, "file"), "version", 0, INT32_MAX, file, "file");
  if (version != kCorrectionsVersion)
    Damaged(file, "version " + std::to_string(version) + " (this program reads version " +
                      std::to_string(kCorrectionsVersion) + ")");
  const nlohmann::json& cards = Member(j, "cards", file, "file");
  if (!cards.is_array() || cards.size() > kMaxCards) Damaged(file, "\"cards\" is not a list of cards");
  PictureCorrections result;
  for (size_t i = 0; i < cards.size(); ++i) result.cards.push_back(ParseCard(cards[i], file, i));
  return result;
}

std::optional<PictureCorrections> LoadCorrections(const std::string& file) {
  // O_NONBLOCK: a FIFO named like a corrections file must not wait for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file means "no corrections". Other failures, such as denied permission,
    // throw, so that existing corrections are not silently passed over.
    if (errno == ENOENT) return std::nullopt;
    throw CorrectionsError(file + ": " + SystemText(errno));
  }
  // Closes the descriptor on every way out, the throws below included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks about the open descriptor, not the path, so the answer holds for the very file being read
  // even if the name is given to another meanwhile.
  if (::fstat(fd, &st) != 0) throw CorrectionsError(file + ": " + SystemText(errno));
  if (!S_ISREG(st.st_mode)) throw CorrectionsError(file + ": not a regular file");
  if (st.st_size > kMaxCorrectionsBytes)
    throw CorrectionsError(file + ": too large for a corrections file (" +
                           std::to_string(st.st_size) + " bytes)");
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      // A signal interrupted the read before any data came; nothing is lost by trying again.
      if (errno == EINTR) continue;
      throw CorrectionsError(file + ": " + SystemText(errno));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
    // The file may have grown since it was measured.
    if (static_cast<int64_t>(text.size()) > kMaxCorrectionsBytes)
      throw CorrectionsError(file + ": too large for a corrections file");
  }
  return ParseCorrections(text, file);
}

std::string CorrectionsText(const PictureCorrections& corrections) {
  nlohmann::json cards = nlohmann::json::array();
  for (const CardCorrections& card : corrections.cards) {
    nlohmann::json columns = nlohmann::json::array();
    for (const ColumnCorrection& c : card.columns)
      columns.push_back({{"column", c.column},
                         {"read", c.read},
                         {"corrected", c.corrected},
                         {"punches", c.punches}});
    // Braced pairs that begin with a string become members of an object; the centroid's two
    // numbers do not, so they stay an array, as ParseCard expects.
    cards.push_back({{"page", card.page},
                     {"card", card.card},
                     {"centroid", {card.centroid.x, card.centroid.y}},
                     {"columns", columns}});
  }
  const nlohmann::json j{{"version", kCorrectionsVersion}, {"cards", cards}};
  // Bytes that are not UTF-8 (a "read" character of a Latin-1 table) become U+FFFD.
  return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

void SaveCorrections(const std::string& file, const PictureCorrections& corrections) {
  bool any = false;
  for (const CardCorrections& c : corrections.cards) any = any || !c.columns.empty();
  if (!any) {
    std::error_code error;
    // Removing a file that does not exist sets no error, so saving nothing where nothing was saved
    // succeeds.
    std::filesystem::remove(file, error);
    if (error) throw IoError(file, error.message());
    return;
  }
  // Cards whose columns were all taken back are left out of the file; the caller's corrections
  // stay as they are.
  PictureCorrections kept;
  for (const CardCorrections& c : corrections.cards)
    if (!c.columns.empty()) kept.cards.push_back(c);
  const std::string text = CorrectionsText(kept);
  WriteBytesAtomically(file, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace tessaro
