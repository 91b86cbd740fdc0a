// All cofactors of a small square matrix at once, each bit for bit the
// Leibniz sum that subdet (solver.h) computes for it alone.
#pragma once

#include <array>
#include <cstdint>

namespace tessaro {

// The largest matrix whose cofactors are summed.
inline constexpr int32_t kMaxCofactorSize = 8;

// Entries [i][j] with i, j in 1..n; row 0 and column 0 are not read.
using SquareArray = std::array<std::array<double, kMaxCofactorSize + 1>, kMaxCofactorSize + 1>;

// adjugate[c][r] = the cofactor of entry (r, c) of the n x n matrix a, for
// 1 <= n <= kMaxCofactorSize; entries outside 1..n are left as they are.
void Adjugate(const SquareArray& a, int32_t n, SquareArray& adjugate);

}  // namespace tessaro
