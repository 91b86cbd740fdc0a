/*
 * Validates a card's text before it is punched, reporting either its excess length or the distinct
 * bytes that CardCode does not know.
 */
#include "punch/card_text.h"

#include <cstdio>

#include "punch/punch.h"

namespace tessaro::punch {
namespace {

// A character as the user can read it in a message: 'a' or \xNN.
std::string Shown(char c) {
  // Without the cast, a byte such as 0xE9 would be negative where char is signed, and would print
  // with extra F digits.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
  return buffer;
}

}  // namespace

std::optional<std::string> CheckCardText(const std::string& text) {
  if (text.size() > kMaxCardText) {
    return std::to_string(text.size()) + " characters, a card holds at most " +
           std::to_string(kMaxCardText);
  }
  std::string seen;
  std::string list;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Each bad character is named once, at its first column: "aBa" reports only 'a' (column 1).
    if (CardCode(c) || seen.find(c) != std::string::npos) continue;
    seen += c;
    if (!list.empty()) list += ", ";
    list += Shown(c) + " (column " + std::to_string(i + 1) + ")";
  }
  if (list.empty()) return std::nullopt;
  return "no card code for " + list;
}

}  // namespace tessaro::punch
