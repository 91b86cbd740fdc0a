// Laying cards out on a page: one under the other, each in a slot as high
// as the card turned by its rotation, slots and page edges 10 mm apart,
// centred on the page. Millimetres.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "punch/punch.h"

namespace tessaro::punch {

inline constexpr double kDeckMarginMm = 10.0;

struct PageSizeMm {
  double width = 0.0;
  double height = 0.0;
};

// rotations: one per line, or one for all, or none (all 0). With a page size
// the stack is centred on that page (from its top margin when it does not
// fit); without, the page is just large enough for the stack.
PageSpec LayOutDeck(const std::vector<std::string>& lines, const std::vector<double>& rotationsDeg,
                    bool front, double dpi, std::optional<PageSizeMm> pageSize);

// Whether every card lies wholly on the page.
bool CardsFitPage(const PageSpec& page);

}  // namespace tessaro::punch
