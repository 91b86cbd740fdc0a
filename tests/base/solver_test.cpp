/*
 * Checks the inverse of small matrices by cofactors, together with the signed minors, permutation
 * stepping and factorials. Matrices and columns count from 1, and row 0 and column 0 are padding.
 * The dimension must be set before DirekteInverse, which overwrites its argument on success; on
 * failure it returns false, leaves the argument alone and writes a line to the trace. Small cases
 * are compared exactly with values worked by hand, random ones by multiplying back to the
 * identity, and a last group bit for bit with a reference inverse.
 */
#include "base/solver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "testsupport/reference_inverse.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

// An n-dimensional matrix (n + 1 rows of n + 1 entries) from its rows 1..n.
matrix Make(const std::vector<std::vector<double>>& rows) {
  // The rows must be square: n entries are read from each without a check. Row 0 and column 0 stay
  // 0, so comparing whole matrices also checks that the inverse leaves the padding at 0.
  const size_t n = rows.size();
  matrix M(n + 1, kolom(n + 1, 0.0));
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) M[i + 1][j + 1] = rows[i][j];
  }
  return M;
}

// The trace is declared before the space because members are built in that order and the space is
// constructed from it.
class SolverTest : public ::testing::Test {
 protected:
  BufferTrace console_;
  VektorRuimte space_{console_};
};

TEST_F(SolverTest, NewInstanceHasDimensionZero) { EXPECT_EQ(space_.Dimension, 0); }

TEST_F(SolverTest, InverseOfOneByOne) {
  space_.SetDimension(1);
  matrix M = Make({{4.0}});
  ASSERT_TRUE(space_.DirekteInverse(M));
  EXPECT_EQ(M, Make({{0.25}}));
  EXPECT_TRUE(console_.Lines().empty());
}

TEST_F(SolverTest, InverseOfTwoByTwo) {
  space_.SetDimension(2);
  matrix M = Make({{1, 2}, {3, 4}});
  ASSERT_TRUE(space_.DirekteInverse(M));
  // The determinant is 1*4 - 2*3 = -2, so the inverse is {{4, -2}, {-3, 1}} / -2. These values are
  // exact in binary, which allows a comparison without tolerance.
  EXPECT_EQ(M, Make({{-2, 1}, {1.5, -0.5}}));
  EXPECT_TRUE(console_.Lines().empty());
}

TEST_F(SolverTest, SingularMatricesLeaveMUnchanged) {
  struct Case {
    const char* what;
    matrix M;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Singular here means that no finite inverse can be given, not only that the determinant is 0.
  // 1e200 * 1e200 lies beyond the largest double, about 1.8e308, and so does 1 / 1e-310.
  const Case cases[] = {
      {"zero 1x1", Make({{0.0}})},
      {"equal rows", Make({{1, 2, 3}, {4, 5, 6}, {1, 2, 3}})},
      {"zero column", Make({{0, 2}, {0, 4}})},
      {"not a number", Make({{1, nan}, {3, 4}})},
      // The determinant overflows to infinity.
      {"huge determinant", Make({{1e200, 0}, {0, 1e200}})},
      // The determinant is not 0, but 1/det overflows: no infinity may come out.
      {"tiny determinant", Make({{1e-310}})},
  };
  for (const auto& c : cases) {
    console_.Clear();
    // The size includes the padding row, so a 3x3 matrix has 4 rows.
    space_.SetDimension(static_cast<int32_t>(c.M.size()) - 1);
    matrix M = c.M;
    EXPECT_FALSE(space_.DirekteInverse(M)) << c.what;
    // Compare by bits so that the NaN entry counts as unchanged.
    ASSERT_EQ(M.size(), c.M.size());
    for (size_t i = 0; i < M.size(); ++i) {
      for (size_t j = 0; j < M[i].size(); ++j) {
        EXPECT_TRUE(M[i][j] == c.M[i][j] || (std::isnan(M[i][j]) && std::isnan(c.M[i][j])))
            << c.what;
      }
    }
    EXPECT_EQ(console_.Lines(), (std::vector<std::string>{"DirekteInverse: singular matrix"}))
        << c.what;
  }
}

TEST_F(SolverTest, DimensionZeroIsWrongInput) {
  // Zero and negative dimensions are refused with a message of their own, different from the one
  // for a singular matrix, although M itself is a good 2x2.
  for (int32_t n : {0, -3}) {
    console_.Clear();
    space_.SetDimension(n);
    matrix M = Make({{1, 2}, {3, 4}});
    const matrix before = M;
    EXPECT_FALSE(space_.DirekteInverse(M));
    EXPECT_EQ(M, before);
    EXPECT_EQ(console_.Lines(), (std::vector<std::string>{"DirekteInverse: wrong input"}));
  }
}

// Nine is one above the largest dimension subdet takes. Each of the 9 * 9 = 81 cofactors writes
// its error and counts as 0, so even the identity ends up reported as singular, with 82 lines in
// all.
TEST_F(SolverTest, DimensionNineFailsEveryCofactor) {
  space_.SetDimension(9);
  matrix M(10, kolom(10, 0.0));
  for (size_t i = 1; i <= 9; ++i) M[i][i] = 1.0;
  const matrix before = M;
  EXPECT_FALSE(space_.DirekteInverse(M));
  EXPECT_EQ(M, before);
  std::vector<std::string> expected(81, "subdet: input Error");
  expected.emplace_back("DirekteInverse: singular matrix");
  EXPECT_EQ(console_.Lines(), expected);
}

TEST_F(SolverTest, RandomMatricesTimesInverseGiveIdentity) {
  // A fixed seed makes a failing matrix come back on the next run.
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> entry(-10.0, 10.0);
  for (int32_t n = 1; n <= 8; ++n) {
    space_.SetDimension(n);
    matrix M(static_cast<size_t>(n) + 1, kolom(static_cast<size_t>(n) + 1, 0.0));
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) M[i][j] = entry(rng);
    }
    matrix inv = M;
    ASSERT_TRUE(space_.DirekteInverse(inv)) << n;
    ASSERT_EQ(inv.size(), M.size());
    // The loop starts at 0 to see that the padding row and column are still 0 after the inversion.
    for (int32_t i = 0; i <= n; ++i) {
      ASSERT_EQ(inv[i].size(), M.size());
      EXPECT_EQ(inv[i][0], 0.0);
      EXPECT_EQ(inv[0][i], 0.0);
    }
    // Columns of the inverse through MatrixTimesKolom: M * inv[:, k] = e_k.
    for (int32_t k = 1; k <= n; ++k) {
      kolom column(static_cast<size_t>(n) + 1, 0.0);
      for (int32_t i = 1; i <= n; ++i) column[i] = inv[i][k];
      const kolom e = space_.MatrixTimesKolom(M, column);
      ASSERT_EQ(e.size(), static_cast<size_t>(n) + 1);
      for (int32_t i = 1; i <= n; ++i) EXPECT_NEAR(e[i], i == k ? 1.0 : 0.0, 1e-9) << "n=" << n;
    }
  }
  EXPECT_TRUE(console_.Lines().empty());
}

// The cofactors share their products, yet every entry of the inverse must be
// exactly the plain Leibniz sums' (compared by bits, so -0 differs from 0),
// and a matrix must be singular for both or for neither.
TEST_F(SolverTest, InverseEqualsThePlainCofactorSumsBitForBit) {
  std::mt19937_64 rng(20261217);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  std::uniform_int_distribution<int> small(-2, 2);
  struct Kind {
    const char* what;
    // The entry takes its row and column because the normal equations depend on them; the other
    // kinds ignore both and draw a new number.
    std::function<double(size_t, size_t)> entry;
  };
  // Normal equations: a sum of weighted outer products, symmetric and
  // positive (semi)definite like the grid fit's.
  std::vector<kolom> basis;
  // The last kind captures this list by reference, so it has to be refilled before the entries of
  // each trial's matrix are computed.
  const Kind kinds[] = {
      {"uniform", [&](size_t, size_t) { return 10.0 * uni(rng); }},
      // Products that round at every step, overflow or fall to subnormals.
      {"wide exponents",
       [&](size_t, size_t) { return uni(rng) * std::pow(10.0, 90.0 * uni(rng)); }},
      // Exact cancellations: zero determinants and sums of -0.
      {"small integers", [&](size_t, size_t) { return static_cast<double>(small(rng)); }},
      {"normal equations",
       [&](size_t i, size_t j) {
         double sum = 0.0;
         // Element 0 of each vector is its weight and elements 1 to n are its components, so the
         // entry is the sum of w * v[i] * v[j].
         for (const kolom& v : basis) sum += v[0] * v[i] * v[j];
         return sum;
       }},
  };
  for (const Kind& kind : kinds) {
    for (size_t n = 1; n <= 8; ++n) {
      // The plain sums grow with the factorial: at n = 8 there are 64 cofactors of 7! = 5040
      // products each, so the two largest sizes get a single trial.
      const int trials = n <= 6 ? 6 : 1;
      for (int trial = 0; trial < trials; ++trial) {
        // There are n + 2 vectors for n dimensions, so random ones nearly always span the space
        // and the normal equations come out regular. The list is drawn for every kind, even those
        // that do not use it.
        basis.assign(n + 2, kolom(n + 1));
        for (kolom& v : basis) {
          // The absolute value keeps the weights from being negative, without which the matrix
          // need not be positive semidefinite.
          v[0] = std::fabs(uni(rng));
          for (size_t i = 1; i <= n; ++i) v[i] = 100.0 * uni(rng);
        }
        matrix M(n + 1, kolom(n + 1, 0.0));
        for (size_t i = 1; i <= n; ++i) {
          for (size_t j = 1; j <= n; ++j) M[i][j] = kind.entry(i, j);
        }
        const std::string what = std::string(kind.what) + ", n = " + std::to_string(n) +
                                 ", trial " + std::to_string(trial);
        matrix expected;
        const bool regular = testing::ReferenceInverse(M, n, expected);
        console_.Clear();
        space_.SetDimension(static_cast<int32_t>(n));
        matrix inverse = M;
        // This must stop the test on a disagreement, since the entries below are comparable only
        // if both sides found an inverse or both did not.
        ASSERT_EQ(space_.DirekteInverse(inverse), regular) << what;
        if (!regular) {
          EXPECT_EQ(console_.Lines(), (std::vector<std::string>{"DirekteInverse: singular matrix"}))
              << what;
          expected = M;  // left untouched
        }
        for (size_t i = 1; i <= n; ++i) {
          for (size_t j = 1; j <= n; ++j) {
            EXPECT_EQ(std::bit_cast<uint64_t>(inverse[i][j]),
                      std::bit_cast<uint64_t>(expected[i][j]))
                << what << ": entry " << i << "," << j << " is " << inverse[i][j] << ", not "
                << expected[i][j];
          }
        }
      }
    }
  }
}

TEST_F(SolverTest, ShortMatrixEntriesCountAsZero) {
  space_.SetDimension(2);
  // Row 1 lacks column 2 and row 2 has nothing beyond column 2: the identity.
  matrix M = {{}, {0.0, 1.0}, {0.0, 0.0, 2.0}};
  ASSERT_TRUE(space_.DirekteInverse(M));
  EXPECT_EQ(M, Make({{1, 0}, {0, 0.5}}));
  // Row 1 gives 3 * 2 = 6, its missing column 2 making the 5 count for nothing, and the absent row
  // 2 gives 0.
  EXPECT_EQ(space_.MatrixTimesKolom({{}, {0.0, 3.0}}, {0.0, 2.0, 5.0}), (kolom{0.0, 6.0, 0.0}));
}

TEST_F(SolverTest, MatrixTimesKolomIgnoresRowAndColumnZero) {
  space_.SetDimension(2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN spreads through any sum it enters, so reading the padding even once would spoil the
  // result. The clean values are 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39.
  const matrix M = {{nan, nan, nan}, {nan, 1, 2}, {nan, 3, 4}};
  const kolom v = {nan, 5, 6};
  EXPECT_EQ(space_.MatrixTimesKolom(M, v), (kolom{0.0, 17.0, 39.0}));
}

TEST(Subdet, CofactorsOfKnownMatrices) {
  BufferTrace console;
  const matrix one = Make({{7.0}});
  // The minor of a 1x1 matrix is the empty product 1, so only the sign is left: plus where row +
  // column is even, minus where it is odd. The next call shows this with column 2, which the
  // matrix does not have.
  EXPECT_EQ(subdet(1, 1, 1, one, console), 1.0);
  EXPECT_EQ(subdet(1, 2, 1, one, console), -1.0);

  // Cofactors of a 3x3 matrix, each against its 2x2 minor worked by hand.
  const matrix M = Make({{2, -3, 1}, {4, 0, -5}, {6, 7, 8}});
  struct Case {
    int32_t r, c;
    double expected;
  };
  // Each value is the determinant left after striking row r and column c, negated where r + c is
  // odd. For (1, 2) that is -(4*8 - (-5)*6) = -62.
  const Case cases[] = {
      {1, 1, 0 * 8 - (-5) * 7},    {1, 2, -(4 * 8 - (-5) * 6)}, {1, 3, 4 * 7 - 0 * 6},
      {2, 1, -((-3) * 8 - 1 * 7)}, {2, 2, 2 * 8 - 1 * 6},       {2, 3, -(2 * 7 - (-3) * 6)},
      {3, 1, (-3) * (-5) - 1 * 0}, {3, 2, -(2 * (-5) - 1 * 4)}, {3, 3, 2 * 0 - (-3) * 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(subdet(c.r, c.c, 3, M, console), c.expected) << c.r << "," << c.c;
  EXPECT_TRUE(console.Lines().empty());
}

TEST(Subdet, DimensionOutsideOneToEight) {
  BufferTrace console;
  const matrix M = Make({{1, 2}, {3, 4}});
  EXPECT_EQ(subdet(1, 1, 0, M, console), 0.0);
  EXPECT_EQ(subdet(1, 1, 9, M, console), 0.0);
  EXPECT_EQ(console.Lines(),
            (std::vector<std::string>{"subdet: input Error", "subdet: input Error"}));
  // A dimension larger than the matrix reads the missing entries as 0.
  console.Clear();
  // Striking row 3 and column 3 leaves just the four given entries, so the result is -2. Striking
  // row 1 and column 1 leaves 4 and three missing entries, so it is 0.
  EXPECT_EQ(subdet(3, 3, 3, M, console), 1 * 4 - 2 * 3);
  EXPECT_EQ(subdet(1, 1, 3, M, console), 0.0);
  EXPECT_TRUE(console.Lines().empty());
}

TEST(NextPermutation, LexicographicOrderWithParity) {
  integers perm = {1, 2, 3};
  int32_t sign = 1;
  const std::vector<std::pair<integers, int32_t>> expected = {
      {{1, 3, 2}, -1}, {{2, 1, 3}, -1}, {{2, 3, 1}, 1}, {{3, 1, 2}, 1}, {{3, 2, 1}, -1}};
  // Both arguments are updated in place, and each call goes on from the result of the one before.
  // The sign is that of the whole permutation: {2, 3, 1} has two inversions and so +1.
  for (const auto& [p, s] : expected) {
    NextPermutation(perm, sign);
    EXPECT_EQ(perm, p);
    EXPECT_EQ(sign, s);
  }
  // The last permutation has no next one.
  NextPermutation(perm, sign);
  // At the end the call changes neither argument; it does not wrap round to the first permutation.
  EXPECT_EQ(perm, (integers{3, 2, 1}));
  EXPECT_EQ(sign, -1);
}

TEST(NextPermutation, VisitsAllPermutationsOfSevenWithCorrectParity) {
  integers perm = {1, 2, 3, 4, 5, 6, 7};
  int32_t sign = 1;
  // The loop makes 7! - 1 = 5039 steps because the start is itself the first permutation. That
  // many strictly rising steps among 5040 permutations can only succeed if none is left out.
  for (int t = 1; t < Factorial(7); ++t) {
    const integers previous = perm;
    NextPermutation(perm, sign);
    ASSERT_TRUE(
        std::lexicographical_compare(previous.begin(), previous.end(), perm.begin(), perm.end()));
    // Parity by counting inversions.
    int inversions = 0;
    for (size_t a = 0; a < perm.size(); ++a) {
      for (size_t b = a + 1; b < perm.size(); ++b) inversions += perm[a] > perm[b] ? 1 : 0;
    }
    ASSERT_EQ(sign, inversions % 2 == 0 ? 1 : -1) << t;
  }
  EXPECT_EQ(perm, (integers{7, 6, 5, 4, 3, 2, 1}));
}

TEST(NextPermutation, TooShortToPermute) {
  // With no element or just one there is nothing to reorder, and the sign must stay as it was.
  for (integers perm : {integers{}, integers{4}}) {
    const integers before = perm;
    int32_t sign = 1;
    NextPermutation(perm, sign);
    EXPECT_EQ(perm, before);
    EXPECT_EQ(sign, 1);
  }
}

TEST(Factorial, Values) {
  EXPECT_EQ(Factorial(-4), 1);
  EXPECT_EQ(Factorial(0), 1);
  EXPECT_EQ(Factorial(1), 1);
  EXPECT_EQ(Factorial(5), 120);
  EXPECT_EQ(Factorial(7), 5040);
  EXPECT_EQ(Factorial(12), 479001600);
  // 12! = 479001600 still fits a signed 32-bit integer, whose maximum is 2147483647. 13! =
  // 6227020800 does not, so it has to throw instead of wrapping.
  EXPECT_THROW(Factorial(13), NumericError);
}

}  // namespace
}  // namespace tessaro
