#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/format.h"
#include "base/rounding.h"

namespace tessaro {
namespace {

TEST(RoundHalfEven, NearestWithHalvesToEven) {
  struct Case {
    double value;
    int64_t expected;
  };
  const Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {0.49999999999999994, 0},
      {-0.49999999999999994, 0},
      {2.4999999999999996, 2},
      {2.5000000000000004, 3},
      {0.0, 0},
      {-0.0, 0},
      {7.0, 7},
      {-7.0, -7},
      {1e15 + 0.5, 1000000000000000},
      {4503599627370497.0, 4503599627370497},  // above 2^52 every double is an integer
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

TEST(FormatFixed, RightAlignedInField) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {3.14159, 10, 5, "   3.14159"},
      {-12.5, 15, 5, "      -12.50000"},
      {0.25, 4, 1, " 0.2"},    // the halfway case goes to the even digit
      {99.96, 4, 1, "100.0"},  // a longer number takes the room it needs
      {123456789.0, 10, 5, "123456789.00000"},
      {0.0, 4, 1, " 0.0"},
      {-0.0, 0, 1, "-0.0"},
      {2.5, 0, 0, "2"},  // printf's rounding of an exact tie
      {1e22, 0, 0, "10000000000000000000000"},
      {0.1, 0, 20, "0.10000000000000000555"},  // the double's exact digits
      {std::numeric_limits<double>::infinity(), 5, 2, "  inf"},
      {-std::numeric_limits<double>::infinity(), 0, 2, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), 0, 5, "nan"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.expected) << c.value;
  // The largest double has 309 digits before the point.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::max(), 0, 3).size(), 309u + 4u);
  EXPECT_EQ(FormatFixed(1.0, 0, 100), "1." + std::string(100, '0'));
}

}  // namespace
}  // namespace tessaro
