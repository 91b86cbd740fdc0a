#include "base/sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "base/errors.h"

namespace tessaro {
namespace {

// Ranking by counting over every pair, the reference order.
integers CountingRank(const std::vector<double>& keys) {
  const size_t n = keys.size() - 1;
  std::vector<size_t> place(n + 1, 0);
  for (size_t d = n; d >= 2; --d) {
    for (size_t c = d - 1; c >= 1; --c) {
      if (keys[d] >= keys[c]) {
        ++place[d];
      } else {
        ++place[c];
      }
    }
  }
  integers result(n + 1, 0);
  for (size_t i = 1; i <= n; ++i) result[place[i] + 1] = static_cast<int32_t>(i);
  return result;
}

TEST(SortIndex, TableCases) {
  struct Case {
    std::vector<double> keys;
    integers expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {{}, {0}},
      {{5.0}, {0}},
      {{5.0, 1.0}, {0, 1}},
      {{0.0, 3, -1, 3, 0}, {0, 2, 4, 1, 3}},
      {{0.0, 7, 7, 7, 7}, {0, 1, 2, 3, 4}},
      {{-100.0, 2, 1}, {0, 2, 1}},  // key 0 has no influence
      {{100.0, 2, 1}, {0, 2, 1}},
      {{0.0, inf, -inf, 0, inf, -inf}, {0, 2, 5, 3, 1, 4}},
      {{0.0, -0.0, 0.0, -0.0}, {0, 1, 2, 3}},  // -0 and +0 are equal keys
  };
  for (const auto& c : cases) EXPECT_EQ(SortIndex(c.keys), c.expected) << "n = " << c.keys.size();
}

TEST(SortIndex, MatchesCountingRankOnRandomKeysWithTies) {
  std::mt19937 rng(12345);
  for (int n = 0; n <= 300; ++n) {
    for (int distinct : {1, 2, 3, 5, 1000}) {
      std::uniform_int_distribution<int> pick(0, distinct - 1);
      std::vector<double> keys(static_cast<size_t>(n) + 1);
      for (auto& k : keys) k = -0.5 * pick(rng) + (distinct == 1000 ? 0.001 * pick(rng) : 0.0);
      ASSERT_EQ(SortIndex(keys), CountingRank(keys)) << "n = " << n << ", distinct = " << distinct;
    }
  }
}

TEST(SortIndex, NotANumberKeyIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(SortIndex({0.0, 1.0, nan, 2.0}), NumericError);
  EXPECT_THROW(SortIndex({0.0, nan}), NumericError);
  // Index 0 is never read.
  EXPECT_EQ(SortIndex({nan, 2.0, 1.0}), (integers{0, 2, 1}));
}

TEST(SweepAngle, TableCases) {
  struct Case {
    RealPoint P, Q;
    double expected;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      {{2, 0}, {0, 2}, pi / 2},    {{0, 2}, {2, 0}, -pi / 2},
      {{0.5, 0}, {0, 0.5}, 0.0},    // line passes 0.354 from the origin
      {{3, 0}, {-3, 0}, 0.0},       // line through the origin
      {{3, 4}, {3, 4}, 0.0},        // a point with itself
      {{0, 0}, {5, 7}, 0.0},        // P at the origin
      {{5, 7}, {0, 0}, 0.0},        // Q at the origin
      {{-2, 2}, {-2, -2}, pi / 2},  // crossing the negative x axis
      {{1, 1}, {-1, 1}, pi / 2},    // line at distance 1: gap 2 > |cross| 2 is false
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(SweepAngle(c.P, c.Q), c.expected, 1e-12)
        << c.P.x << "," << c.P.y << " " << c.Q.x << "," << c.Q.y;
  }
}

TEST(SweepAngle, AgreesWithTwoArgumentArctangentAwayFromOrigin) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-50.0, 50.0);
  int checked = 0;
  while (checked < 2000) {
    const RealPoint P{coord(rng), coord(rng)};
    const RealPoint Q{coord(rng), coord(rng)};
    const double cross = P.x * Q.y - Q.x * P.y;
    const double gap = std::hypot(Q.x - P.x, Q.y - P.y);
    if (gap > std::fabs(cross)) {
      EXPECT_EQ(SweepAngle(P, Q), 0.0);
      continue;
    }
    const double expected = std::atan2(cross, P.x * Q.x + P.y * Q.y);
    ASSERT_NEAR(SweepAngle(P, Q), expected, 1e-9);
    ++checked;
  }
}

TEST(PointOperations, ShiftAndTurn) {
  EXPECT_EQ(ShiftPoint({1.5, -2}, {10, 20}, 0), (RealPoint{1.5, -2}));
  EXPECT_EQ(ShiftPoint({1.5, -2}, {10, 20}, 1), (RealPoint{11.5, 18}));
  EXPECT_EQ(ShiftPoint({1.5, -2}, {10, 20}, -1), (RealPoint{-8.5, -22}));

  EXPECT_EQ(TurnPoint({1, 0}, {0, 1}, 1), (RealPoint{0, 1}));
  EXPECT_EQ(TurnPoint({1, 0}, {0, 1}, -1), (RealPoint{0, -1}));
  // A general A and D: the complex product A*D (k = +1) and A*conj(D) (k = -1).
  EXPECT_EQ(TurnPoint({2, 3}, {5, 7}, 1), (RealPoint{2 * 5 - 7 * 3, 7 * 2 + 5 * 3}));
  EXPECT_EQ(TurnPoint({2, 3}, {5, 7}, -1), (RealPoint{2 * 5 + 7 * 3, -7 * 2 + 5 * 3}));
  // Turning by theta and back by the mirror image returns the point.
  const double t = 0.7;
  const RealPoint D{std::cos(t), std::sin(t)};
  const RealPoint back = TurnPoint(TurnPoint({3, -4}, D, 1), D, -1);
  EXPECT_NEAR(back.x, 3, 1e-12);
  EXPECT_NEAR(back.y, -4, 1e-12);
}

}  // namespace
}  // namespace tessaro
