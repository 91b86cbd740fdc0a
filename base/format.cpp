#include "base/format.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace tessaro {

std::string FormatFixed(double value, int width, int decimals) {
  // The classic locale keeps the decimal point a '.' whatever the user's
  // settings; fixed notation rounds like printf's "%*.*f".
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(decimals) << std::setw(width) << value;
  return out.str();
}

}  // namespace tessaro
