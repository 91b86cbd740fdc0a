/*
 * Checks text for UTF-8 and prepares strings that may hold any bytes for JSON and the terminal.
 * IsUtf8 is the test the name functions share: ShownName and SetFileName turn to EscapeBytes when
 * it fails. DumpJson does no check of its own and leaves bad bytes to the library's error handler.
 */
#include "reading/json_text.h"

namespace tessaro {

std::string DumpJson(const nlohmann::json& object) {
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
      // Stray continuation bytes, 0xC0 and 0xC1 (which could only begin overlong ASCII) and 0xF5
      // upwards end here.
      return false;
    }
    // Must come before the loop below, which reads up to text[i + length - 1].
    if (i + length > n) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

std::string EscapeBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(ch);
    } else {
      out += "\\x";
      // High nibble first: 0xE9 gives 14 and 9, hence "\xe9".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

std::string ShownName(std::string_view name) {
  bool plain = IsUtf8(name);
  for (size_t i = 0; plain && i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // U+0085, say, is the bytes C2 85, so the test for single bytes below 0x20 would not find it.
    const bool c1 = c == 0xC2 && i + 1 < name.size() &&
                    static_cast<unsigned char>(name[i + 1]) < 0xA0;  // U+0080-U+009F
    if (c < 0x20 || c == 0x7F || c1) plain = false;
  }
  return plain ? std::string(name) : EscapeBytes(name);
}

void SetFileName(nlohmann::json& object, const std::string& name) {
  object["file"] = name;
  if (!IsUtf8(name)) object["file_bytes"] = EscapeBytes(name);
}

}  // namespace tessaro
