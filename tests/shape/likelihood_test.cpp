/*
 * Pins down how a hole given by its second moments xx, yy, xy and a centre scores points. SetShape
 * turns the moments into three coefficients, using h = xx * yy - xy * xy; Mahalanobis combines
 * them with a point's offset into q, and Likelihood returns exp(-q / 2) within a cut-off. Tests
 * read the numbers from the hole and its messages from the trace it was built with. SetShape comes
 * first, and each call replaces the shape before it.
 */
#include "shape/likelihood.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/errors.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

class LikelihoodTest : public ::testing::Test {
 protected:
  // Declared before hole_, since members are built in this order and hole_ is built from it.
  BufferTrace console_;
  Schuine hole_{console_};
};

TEST_F(LikelihoodTest, NewInstanceIsZero) {
  EXPECT_EQ(hole_.SpreadX, 0.0);
  EXPECT_EQ(hole_.SpreadY, 0.0);
  EXPECT_EQ(hole_.SpreadXY, 0.0);
  EXPECT_EQ(hole_.Centre, (RealPoint{0, 0}));
}

TEST_F(LikelihoodTest, WorkedValues) {
  struct Case {
    double xx, yy, xy;
    RealPoint offset;  // from the centroid
    double q;
  };
  const Case cases[] = {
      {4, 1, 0, {0, 0}, 0.0},        {4, 1, 0, {2, 0}, 1.0},       {4, 1, 0, {-2, 0}, 1.0},
      {4, 1, 0, {0, 2}, 4.0},        {2, 2, 1, {1, 1}, 2.0 / 3.0}, {2, 2, 1, {1, -1}, 2.0},
      {9, 9, 0, {3, 4}, 25.0 / 9.0},
  };
  // Both coordinates are exact in binary, so adding the offsets brings in no rounding.
  const RealPoint centre{100.25, -40.5};
  for (const auto& c : cases) {
    hole_.SetShape(c.xx, c.yy, c.xy, centre);
    const RealPoint P{centre.x + c.offset.x, centre.y + c.offset.y};
    EXPECT_NEAR(hole_.Mahalanobis(P), c.q, 1e-12);
    EXPECT_NEAR(hole_.Likelihood(P), std::exp(-c.q / 2), 1e-12);
  }
  hole_.SetShape(4, 1, 0, centre);
  EXPECT_EQ(hole_.Likelihood(centre), 1.0);
  EXPECT_TRUE(console_.Lines().empty());
}

// With unit spreads q is the squared distance, so the limit lies at q = 4 pi^2, about 39.48; the
// limit itself still scores.
TEST_F(LikelihoodTest, CutOffAtTwoPi) {
  hole_.SetShape(1, 1, 0, {0, 0});
  const double twoPi = 2 * std::numbers::pi;
  const double at = hole_.Likelihood({twoPi, 0});
  EXPECT_GT(at, 0.0);
  EXPECT_NEAR(at, std::exp(-2 * std::numbers::pi * std::numbers::pi), 1e-18);
  EXPECT_EQ(hole_.Likelihood({twoPi + 1e-6, 0}), 0.0);
  EXPECT_EQ(hole_.Likelihood({0, -(twoPi + 1e-6)}), 0.0);
  EXPECT_EQ(hole_.Likelihood({1e200, 1e200}), 0.0);  // q overflows to infinity
  EXPECT_TRUE(console_.Lines().empty());
}

TEST_F(LikelihoodTest, CoefficientsAndReplacement) {
  hole_.SetShape(4, 1, 0, {3, 5});
  double sx = -1, sy = -1, sxy = -1;
  hole_.GetCoefficients(sx, sy, sxy);
  EXPECT_EQ(sx, 1.0);
  // The coefficients are crossed: sx = xx / h = 4 / 4 weighs the y offset, and sy = yy / h = 1 / 4
  // the x offset.
  EXPECT_EQ(sy, 0.25);
  EXPECT_EQ(sxy, 0.0);

  hole_.SetShape(2, 2, 1, {-7, 11});
  hole_.GetCoefficients(sx, sy, sxy);
  EXPECT_DOUBLE_EQ(sx, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(sy, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(sxy, 1.0 / 3.0);
  EXPECT_EQ(hole_.Centre, (RealPoint{-7, 11}));
  EXPECT_EQ(hole_.Likelihood({-7, 11}), 1.0);
  // Offset (1, -1) with h = 3: q = 2/3 + 2/3 + 2 * 1/3 = 2, the cross term being subtracted with a
  // negative product.
  EXPECT_NEAR(hole_.Mahalanobis({-6, 10}), 2.0, 1e-12);
}

TEST_F(LikelihoodTest, AlarmForMatrixThatIsNotPositiveDefinite) {
  // Both spreads negative: h = 1 > 0 yet q < 0.
  hole_.SetShape(-1, -1, 0, {0, 0});
  EXPECT_FALSE(hole_.Degenerate());
  // q = -1 - 1 = -2, so the score is exp(1), above the 1 of a centre.
  EXPECT_NEAR(hole_.Likelihood({1, 1}), std::exp(1.0), 1e-12);
  EXPECT_EQ(console_.Lines(), (std::vector<std::string>{"ALARM"}));
  // So far off that exp(-q/2) overflows: an error, never an infinite score.
  console_.Clear();
  // Here q = -10000, and exp(5000) exceeds a double's range; the alarm is written even though the
  // call throws.
  EXPECT_THROW(hole_.Likelihood({100, 0}), NumericError);
  EXPECT_EQ(console_.Lines(), (std::vector<std::string>{"ALARM"}));
}

TEST_F(LikelihoodTest, AlarmForPointThatIsNotANumber) {
  hole_.SetShape(1, 1, 0, {0, 0});
  EXPECT_EQ(hole_.Likelihood({std::numeric_limits<double>::quiet_NaN(), 0}), 0.0);
  EXPECT_EQ(console_.Lines(), (std::vector<std::string>{"ALARM"}));
}

TEST_F(LikelihoodTest, DegenerateHoleScoresZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double xx, yy, xy;
  };
  const Case cases[] = {
      {"zero matrix", 0, 0, 0}, {"h = 0", 1, 1, 1},
      {"h < 0", 1, -1, 0},      {"not a number", nan, 1, 0},
      {"infinite", inf, 1, 0},  {"spread overflows", 1, 1e-310, 0},  // h > 0 but 1/h is infinite
  };
  for (const auto& c : cases) {
    console_.Clear();
    hole_.SetShape(4, 1, 0, {0, 0});  // a good hole first: nothing of it may remain
    hole_.SetShape(c.xx, c.yy, c.xy, {5, 6});
    EXPECT_TRUE(hole_.Degenerate()) << c.what;
    EXPECT_EQ(hole_.Centre, (RealPoint{5, 6})) << c.what;
    // Starting from -1 shows that the zeros below were really written.
    double sx = -1, sy = -1, sxy = -1;
    hole_.GetCoefficients(sx, sy, sxy);
    EXPECT_EQ(sx, 0.0) << c.what;
    EXPECT_EQ(sy, 0.0) << c.what;
    EXPECT_EQ(sxy, 0.0) << c.what;
    EXPECT_EQ(hole_.Likelihood({5, 6}), 0.0) << c.what;
    EXPECT_EQ(hole_.Likelihood({6, 6}), 0.0) << c.what;
    // One message per shape, though two points were scored.
    EXPECT_EQ(console_.Lines(), (std::vector<std::string>{"Degenerate hole ignored"})) << c.what;
  }
  // A good hole afterwards scores normally again.
  console_.Clear();
  hole_.SetShape(4, 1, 0, {0, 0});
  EXPECT_FALSE(hole_.Degenerate());
  EXPECT_EQ(hole_.Likelihood({0, 0}), 1.0);
  EXPECT_TRUE(console_.Lines().empty());
}

}  // namespace
}  // namespace tessaro
