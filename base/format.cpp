#include "base/format.h"

#include <array>
#include <charconv>

namespace tessaro {

std::string FormatFixed(double value, int width, int decimals) {
  // std::to_chars writes the exact decimal value rounded to the nearest
  // (ties to even), as printf's "%*.*f" does, and never reads the locale:
  // the decimal point stays a '.' whatever the user's settings. A negative
  // precision means the default of six decimals, as in printf.
  const int precision = decimals < 0 ? 6 : decimals;
  // The largest double has 309 integer digits; the sign, the point and the
  // decimals come on top.
  std::array<char, 320 + 64> small;
  std::string big;
  char* first = small.data();
  char* last = small.data() + small.size();
  if (precision > 64) {
    big.resize(static_cast<size_t>(precision) + 320);
    first = big.data();
    last = big.data() + big.size();
  }
  const auto [end, error] = std::to_chars(first, last, value, std::chars_format::fixed, precision);
  std::string text = error == std::errc{} ? std::string(first, end) : std::string();
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace tessaro
