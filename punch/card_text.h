// Checks that a line of text can be punched on one card: at most 80
// characters, each with a card code.
#pragma once

#include <optional>
#include <string>

namespace tessaro::punch {

inline constexpr size_t kMaxCardText = 80;

// Nothing when the text can be punched; otherwise a message naming the
// problem ("81 characters, a card holds at most 80" or the characters
// without a card code with their first column).
std::optional<std::string> CheckCardText(const std::string& text);

}  // namespace tessaro::punch
