// The cofactor inverse written the plain way, for comparison with the fast
// one (base/solver.h): every cofactor its own Leibniz sum over the
// permutations of its minor's columns in lexicographic order, each product
// started from the permutation's sign and multiplied row by row from the
// left; the determinant along column 1; every entry divided by it.
// DirekteInverse must give exactly these numbers, bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/types.h"

namespace tessaro::testing {

// Cofactor of entry (r, c) of the n x n matrix M (indices 1..n, present).
inline double ReferenceCofactor(const matrix& M, size_t r, size_t c, size_t n) {
  std::vector<size_t> rows, columns;
  for (size_t i = 1; i <= n; ++i) {
    if (i != r) rows.push_back(i);
    if (i != c) columns.push_back(i);
  }
  std::vector<size_t> perm(n - 1);
  for (size_t k = 0; k < perm.size(); ++k) perm[k] = k;
  double sum = 0.0;
  do {
    size_t inversions = 0;
    for (size_t a = 0; a < perm.size(); ++a) {
      for (size_t b = a + 1; b < perm.size(); ++b) inversions += perm[a] > perm[b] ? 1 : 0;
    }
    double product = inversions % 2 == 0 ? 1.0 : -1.0;
    for (size_t k = 0; k < perm.size(); ++k) product *= M[rows[k]][columns[perm[k]]];
    sum += product;
  } while (std::next_permutation(perm.begin(), perm.end()));
  return (r + c) % 2 == 0 ? sum : -sum;
}

// The inverse of the n x n matrix M (n + 1 rows of n + 1 entries) into
// `inverse`; false, with `inverse` unspecified, where DirekteInverse calls
// M singular.
inline bool ReferenceInverse(const matrix& M, size_t n, matrix& inverse) {
  inverse.assign(n + 1, kolom(n + 1, 0.0));
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= n; ++j) inverse[i][j] = ReferenceCofactor(M, j, i, n);
  }
  double det = 0.0;
  for (size_t i = 1; i <= n; ++i) det += M[i][1] * inverse[1][i];
  if (det == 0.0 || !std::isfinite(det)) return false;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= n; ++j) {
      inverse[i][j] /= det;
      if (!std::isfinite(inverse[i][j])) return false;
    }
  }
  return true;
}

}  // namespace tessaro::testing
