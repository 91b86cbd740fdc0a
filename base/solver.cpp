#include "base/solver.h"

#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include "base/cofactors.h"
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

namespace {

// The largest matrix subdet takes.
constexpr int32_t kMaxSubdetSize = kMaxCofactorSize;

// The permutations of 1..m in the order NextPermutation visits them from the
// identity, each with its sign, made once per m and shared (read-only) by
// every thread: the cofactor sums of the grid fit's inverse visit them
// thousands of times per card.
struct Permutations {
  int32_t m = 0;
  std::vector<int32_t> columns;  // m entries per permutation, one after the other
  std::vector<double> signs;
};

const Permutations& PermutationsOf(int32_t m) {
  static std::array<Permutations, kMaxSubdetSize> tables;
  static std::array<std::once_flag, kMaxSubdetSize> made;
  std::call_once(made[static_cast<size_t>(m)], [m] {
    Permutations& table = tables[static_cast<size_t>(m)];
    table.m = m;
    integers perm(static_cast<size_t>(m));
    for (int32_t k = 0; k < m; ++k) perm[static_cast<size_t>(k)] = k + 1;
    int32_t sign = 1;
    const int32_t count = Factorial(m);
    for (int32_t t = 1; t <= count; ++t) {
      if (t > 1) NextPermutation(perm, sign);
      table.columns.insert(table.columns.end(), perm.begin(), perm.end());
      table.signs.push_back(sign);
    }
  });
  return tables[static_cast<size_t>(m)];
}

// subdet of a matrix already padded to n + 1 rows of n + 1 entries.
double PaddedSubdet(int32_t r, int32_t c, int32_t n, const matrix& A) {
  // Leibniz formula over the (n-1)! permutations of the minor's columns,
  // visited in lexicographic order from the identity; sign follows the
  // parity. Rows and columns of the minor skip row r and column c of M.
  const Permutations& table = PermutationsOf(n - 1);
  const size_t m = static_cast<size_t>(n - 1);
  std::array<const kolom*, kMaxSubdetSize> rows{};
  for (int32_t j = 1; j <= n - 1; ++j)
    rows[static_cast<size_t>(j - 1)] = &A[static_cast<size_t>(j + (j >= r ? 1 : 0))];
  std::array<size_t, kMaxSubdetSize + 1> columnOf{};
  for (int32_t p = 1; p <= n - 1; ++p)
    columnOf[static_cast<size_t>(p)] = static_cast<size_t>(p + (p >= c ? 1 : 0));
  double sum = 0.0;
  const int32_t* perm = table.columns.data();
  for (size_t t = 0; t < table.signs.size(); ++t, perm += m) {
    double product = table.signs[t];
    for (size_t j = 0; j < m; ++j) product *= (*rows[j])[columnOf[static_cast<size_t>(perm[j])]];
    sum += product;
  }
  const bool even = ((static_cast<int64_t>(r) + c) % 2) == 0;
  return even ? sum : -sum;
}

}  // namespace

double subdet(int32_t r, int32_t c, int32_t n, const matrix& M, Trace trace) {
  if (n < 1 || n > kMaxSubdetSize) {
    trace.Emit(TraceKind::SubdetInputError);
    return 0.0;
  }
  return PaddedSubdet(r, c, n, PaddedCopy(M, static_cast<size_t>(n) + 1));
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
    trace_.Emit(TraceKind::InverseWrongInput);
    return false;
  }
  const size_t size = static_cast<size_t>(n) + 1;
  matrix A(size, kolom(size, 0.0));
  const matrix Mc = PaddedCopy(M, size);
  if (n > kMaxSubdetSize) {
    // Every cofactor says so, as subdet does.
    for (int32_t k = 0; k < n * n; ++k) trace_.Emit(TraceKind::SubdetInputError);
  } else {
    // A[i][j] is the cofactor of entry (j, i), each the sum subdet makes.
    SquareArray entries{};
    SquareArray adjugate{};
    for (size_t i = 1; i < size; ++i) {
      for (size_t j = 1; j < size; ++j) entries[i][j] = Mc[i][j];
    }
    Adjugate(entries, n, adjugate);
    for (size_t i = 1; i < size; ++i) {
      for (size_t j = 1; j < size; ++j) A[i][j] = adjugate[i][j];
    }
  }
  // Expansion along column 1: A[1][i] is the cofactor of entry (i, 1).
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
    trace_.Emit(TraceKind::InverseSingular);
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
