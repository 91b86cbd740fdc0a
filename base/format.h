// Number formatting of the console lines: fixed-point, right-aligned in a
// field (a longer number takes the room it needs).
#pragma once

#include <string>

namespace tessaro {

// FormatFixed(3.14159, 10, 5) == "   3.14159".
std::string FormatFixed(double value, int width, int decimals);

}  // namespace tessaro
