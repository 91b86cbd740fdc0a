// A card drawn in text, for checking a reading by eye: the decoded line, then
// the 12 rows (12, 11, 0, 1, ..., 9 from the top) of the 80 columns, column 1
// at the left as on the card's face, "O" for a punched cell and "." for an
// unpunched one, each row followed by its name, then an empty line.
#pragma once

#include <string>

#include "reading/pipeline.h"

namespace tessaro {

// text: the decoded line as printed (72 or 80 characters); punched: the
// reading's 80 column patterns (CardReading::punched).
std::string CardPicture(const std::string& text, const std::vector<std::string>& punched);

}  // namespace tessaro
