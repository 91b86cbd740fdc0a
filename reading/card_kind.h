// Text cards and binary cards. An object deck's cards hold machine words, not
// characters: a 7-9 punch in column 1 (IBM 7090 binary cards), 12-2-9 alone
// in column 1 (System/360 object cards: TXT, ESD, RLD, END), or columns that
// are mostly patterns no text code has. Their punches are read as any
// others; what a code table makes of them means nothing.
#pragma once

#include <string>
#include <vector>

#include "reading/code_table.h"

namespace tessaro {

enum class CardKind { Text, Binary };

const char* CardKindName(CardKind kind);  // "text", "binary"

// columns: the 80 columns' 12 marks (CardReading::punched); codes: the text
// codes that a column's pattern is looked up in.
CardKind ClassifyCard(const std::vector<std::string>& columns,
                      const std::vector<const CodeTableEntries*>& codes);

}  // namespace tessaro
