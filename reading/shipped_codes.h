// The card codes shipped as code table files beside ibmkaart.tex, by the
// names --code takes. The first is the default.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/code_choice.h"

namespace tessaro {

struct ShippedCode {
  std::string_view name;  // as --code takes it
  std::string_view file;  // in the program's data folder (reading/data_files.h)
  std::string_view about;
};

inline constexpr std::array<ShippedCode, 4> kShippedCodes{{
    {"029", "ibmkaart.tex", "IBM 029 keypunch (EBCDIC characters)"},
    {"026-commercial", "ibm026-commercial.tex", "IBM 026 keypunch, commercial set"},
    {"026-fortran", "ibm026-fortran.tex", "IBM 026 keypunch, FORTRAN set"},
    {"1401", "ibm1401-simh.tex", "IBM 1401 BCD in SIMH's i1401 text-deck characters"},
}};

inline std::optional<ShippedCode> ShippedCodeNamed(std::string_view name) {
  for (const ShippedCode& code : kShippedCodes)
    if (code.name == name) return code;
  return std::nullopt;
}

// A shipped code loaded from its file (found as reading/data_files.h says).
struct LoadedCode {
  CodeCandidate code;  // named as --code takes it
  std::string file;
};

// The shipped codes that load, in kShippedCodes order; one that is missing
// or damaged is left out.
std::vector<LoadedCode> LoadShippedCodes();

}  // namespace tessaro
