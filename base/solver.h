// The small linear solver: inverse by cofactors (Leibniz formula), for
// dimensions 1..8. Matrices and columns use indices 1..n (see types.h).
// What goes wrong is reported as trace events (base/trace.h).
#pragma once

#include <cstdint>

#include "base/trace.h"
#include "base/types.h"

namespace tessaro {

class VektorRuimte {
 public:
  explicit VektorRuimte(Trace trace = {}) : trace_(trace) {}

  int32_t Dimension = 0;

  void SetDimension(int32_t n) { Dimension = n; }

  // Replaces M by its inverse and returns true; returns false with
  // InverseWrongInput (dimension < 1) or
  // InverseSingular (determinant exactly 0 or not a finite
  // number, or an inverse with an entry that overflows) and leaves M
  // untouched. Entries that M lacks count as 0.
  bool DirekteInverse(matrix& M) const;

  // A new kolom of length Dimension + 1; index 0 stays 0. Entries that M or
  // v lack count as 0.
  kolom MatrixTimesKolom(const matrix& M, const kolom& v) const;

 private:
  Trace trace_;
};

// Cofactor of entry (r, c) of the n x n matrix M; n outside 1..8 emits
// SubdetInputError and gives 0. Missing entries of M count as 0.
double subdet(int32_t r, int32_t c, int32_t n, const matrix& M, Trace trace = {});

// n! in 32 bits; 1 for n < 2. Throws NumericError for n > 12 (13! does not
// fit in 32 bits).
int32_t Factorial(int32_t n);

// Next permutation in lexicographic order; every exchange negates sign.
// The last permutation (and an array of fewer than two entries) has no next
// one: perm and sign are then left unchanged.
void NextPermutation(integers& perm, int32_t& sign);

}  // namespace tessaro
