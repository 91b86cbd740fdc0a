#include "base/solver.h"

#include <cmath>
#include <string>
#include <utility>

#include "base/errors.h"

namespace tessaro {

namespace {

// A copy of M with `size` rows of `size` entries; entries that M lacks are 0.
// The cofactor and determinant sums read only this copy, so a short or
// ragged matrix is never read past its end.
matrix PaddedCopy(const matrix& M, size_t size) {
  matrix copy(size, kolom(size, 0.0));
  for (size_t i = 0; i < size && i < M.size(); ++i) {
    for (size_t j = 0; j < size && j < M[i].size(); ++j) copy[i][j] = M[i][j];
  }
  return copy;
}

}  // namespace

double subdet(int32_t r, int32_t c, int32_t n, const matrix& M, ConsoleSink& console) {
  if (n < 1 || n > 8) {
    console.WriteLine("subdet: input Error");
    return 0.0;
  }
  const matrix A = PaddedCopy(M, static_cast<size_t>(n) + 1);
  // Leibniz formula over the (n-1)! permutations of the minor's columns,
  // visited in lexicographic order from the identity; sign follows the
  // parity. Rows and columns of the minor skip row r and column c of M.
  integers perm(static_cast<size_t>(n - 1));
  for (int32_t k = 0; k < n - 1; ++k) perm[static_cast<size_t>(k)] = k + 1;
  int32_t sign = 1;
  double sum = 0.0;
  const int32_t count = Factorial(n - 1);
  for (int32_t t = 1; t <= count; ++t) {
    if (t > 1) NextPermutation(perm, sign);
    double product = sign;
    for (int32_t j = 1; j <= n - 1; ++j) {
      const int32_t row = j + (j >= r ? 1 : 0);
      const int32_t p = perm[static_cast<size_t>(j - 1)];
      const int32_t column = p + (p >= c ? 1 : 0);
      product *= A[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
    sum += product;
  }
  const bool even = ((static_cast<int64_t>(r) + c) % 2) == 0;
  return even ? sum : -sum;
}

int32_t Factorial(int32_t n) {
  // 13! no longer fits in 32 bits.
  if (n > 12) throw NumericError("Factorial: " + std::to_string(n) + "! does not fit in 32 bits");
  int32_t f = 1;
  for (int32_t k = 2; k <= n; ++k) f *= k;
  return f;
}

void NextPermutation(integers& perm, int32_t& sign) {
  const size_t L = perm.size();
  // Largest i with perm[i-1] < perm[i]. Without one (fewer than two entries,
  // or the last permutation) there is no next permutation: nothing changes.
  size_t i = L;
  while (i > 1 && !(perm[i - 2] < perm[i - 1])) --i;
  if (i <= 1) return;
  i -= 1;  // now perm[i-1] < perm[i]
  size_t m = L - 1;
  while (!(perm[m] > perm[i - 1])) --m;
  std::swap(perm[i - 1], perm[m]);
  sign = -sign;
  // Reverse perm[i..L-1]; every exchange flips the parity.
  size_t lo = i;
  size_t hi = L - 1;
  while (lo < hi) {
    std::swap(perm[lo], perm[hi]);
    sign = -sign;
    ++lo;
    --hi;
  }
}

bool VektorRuimte::DirekteInverse(matrix& M) const {
  const int32_t n = Dimension;
  if (n < 1) {
    console_.WriteLine("DirekteInverse: wrong input");
    return false;
  }
  const size_t size = static_cast<size_t>(n) + 1;
  matrix A(size, kolom(size, 0.0));
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j)
      A[static_cast<size_t>(i)][static_cast<size_t>(j)] = subdet(j, i, n, M, console_);
  }
  // Expansion along column 1: A[1][i] is the cofactor of entry (i, 1).
  const matrix Mc = PaddedCopy(M, size);
  double det = 0.0;
  for (size_t i = 1; i < size; ++i) det += Mc[i][1] * A[1][i];

  bool singular = det == 0.0 || !std::isfinite(det);
  if (!singular) {
    // A determinant so small that the quotients overflow is no better than
    // zero: such an inverse would carry infinities into the grid fit.
    for (size_t i = 1; i < size && !singular; ++i) {
      for (size_t j = 1; j < size; ++j) {
        A[i][j] /= det;
        if (!std::isfinite(A[i][j])) {
          singular = true;
          break;
        }
      }
    }
  }
  if (singular) {
    console_.WriteLine("DirekteInverse: singular matrix");
    return false;
  }
  M = std::move(A);
  return true;
}

kolom VektorRuimte::MatrixTimesKolom(const matrix& M, const kolom& v) const {
  const int32_t n = Dimension < 0 ? 0 : Dimension;
  kolom r(static_cast<size_t>(n) + 1, 0.0);
  // Entries that M or v lack count as 0, as in the cofactors.
  for (size_t i = 1; i <= static_cast<size_t>(n); ++i) {
    if (i >= M.size()) break;
    const kolom& row = M[i];
    double sum = 0.0;
    for (size_t j = 1; j <= static_cast<size_t>(n) && j < row.size() && j < v.size(); ++j)
      sum += row[j] * v[j];
    r[i] = sum;
  }
  return r;
}

}  // namespace tessaro
