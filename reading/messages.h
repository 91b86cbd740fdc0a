// The words the user is shown for what a reading step came to. The steps
// never show them themselves: the window puts them in its status line (in
// colours of its own), the command-line reader on standard error and in
// its JSON "error" members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/trace_budget.h"
#include "reading/code_table.h"
#include "reading/pipeline.h"

namespace tessaro {

inline constexpr const char* kNotProperMessage = "Not a proper B/W picture !!";
inline constexpr const char* kNoCardMessage = "Not (the backside of) any IBM punchcard";
// A card-shaped region whose holes do not lie on the 80 x 12 lattice
// (reading/lattice_check.h): refused, no text.
inline constexpr const char* kNotEightyColumnMessage =
    "Not an IBM 80-column card: its holes do not lie on the 80 x 12 lattice";
inline constexpr const char* kClickOnCardMessage = "Now click ON punchcard";
inline constexpr const char* kRescanMessage =
    "This card should be scanned again: face up and backside down";
// A scan whose reading ran out of memory (the command-line reader's line;
// the window says more, as it has no file name beside it).
inline constexpr const char* kOutOfMemoryMessage = "out of memory";
inline constexpr const char* kWindowOutOfMemoryMessage =
    "Out of memory: the scan is too large for this machine";

// Why no card was found: kTooManyPiecesMessage (image/trace_budget.h) when
// the trace stopped at its budget, else kNoCardMessage.
const char* NoCardMessage(const Identification& found);

// The status line of a card in doubt: "3 columns doubtful", then "orientation
// not sure" and "card touches the picture's edge" when they apply, "; "
// between (short: the status line holds 72 characters).
std::string DoubtStatusMessage(size_t doubtfulColumns, bool orientationSure, bool touchesEdge);

// A reason the card as a whole is in doubt, in words (the grid's distance
// off the outline from the reading).
std::string DoubtReasonText(CardDoubt reason, const CardReading& reading);
// All the card's reasons in the order found, "; " between them.
std::string DoubtReasonsText(const CardReading& reading);

// A card's doubt in words: "doubtful columns 3 17 40" (or "doubtful column
// 3") and the reasons, "; " between them; empty when nothing is in doubt.
std::string DoubtDetail(const std::vector<int32_t>& doubtfulColumns, const std::string& reason);

// Why a code table load failed, with the file name quoted; empty when loaded.
std::string CodeTableMessage(const CodeTableLoad& load);

}  // namespace tessaro
