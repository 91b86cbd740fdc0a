#include "base/cofactors.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace tessaro {

// The cofactor of (r, c) is (-1)^(r+c) times the sum, over the permutations
// of the minor's columns in lexicographic order, of sign * a[row 1][col 1] *
// a[row 2][col 2] * ..., multiplied from the left (solver.cpp). A term thus
// is a column sequence: one distinct column of 1..n for each row other than
// r, every column but c used. Three facts let all cofactors share their
// products without changing a bit of any of them:
//  - rounding to nearest is symmetric, so starting from -1 instead of 1
//    only negates the result: the sign can be applied to any one factor,
//    here the last;
//  - the sequences of n - 1 of the n columns, in lexicographic order, hold
//    those of every cofactor (r, c) in its own order (mapping the minor's
//    columns onto 1..n keeps their order and their inversions), the column
//    left out telling c; sequences with a common beginning share the
//    product of that beginning;
//  - the beginnings of length L read rows 1..L for every r > L, so going
//    from r + 1 to r only the beginnings of length r and more change.
// Every product is then still formed by the same multiplications from the
// left and every sum adds the same terms in the same order as before.

namespace {

// The tree of column sequences for one n, the same for every r: level L
// holds the beginnings of length L (level 0 the empty one), each in
// lexicographic order, a beginning as its parent on level L - 1 and its
// last column. The full sequences are kept apart per column left out, each
// list in lexicographic order, with the sign of the permutation.
struct SequenceTree {
  struct Node {
    int32_t parent;
    int32_t column;
  };
  struct Leaf {
    int32_t parent;  // on level n - 2
    int32_t entry;   // the column, plus kNegated for an odd permutation
  };
  // Entry index of the negated last row (see Adjugate).
  static constexpr int32_t kNegated = kMaxCofactorSize + 1;
  std::vector<std::vector<Node>> levels;  // levels 1..n-2; [0] empty
  // The leaves of all columns left out taken in turns: leaf t of column c at
  // [t * n + c - 1] (every column leaves out as many sequences, (n - 1)!).
  std::vector<Leaf> turns;
};
using LeavesByColumn = std::array<std::vector<SequenceTree::Leaf>, kMaxCofactorSize + 1>;

// The beginning so far: `length` columns, those in `used` (bit x for column
// x), with `odd` inversions; `parent` its index on its level. The full
// sequences go to `leaves`, a list per column left out.
void Grow(SequenceTree& tree, LeavesByColumn& leaves, int32_t n, int32_t length, uint32_t used,
          bool odd, int32_t parent) {
  // Putting x after the beginning adds an inversion for every column in it
  // beyond x.
  auto oddAfter = [&](int32_t x) {
    bool flip = odd;
    for (int32_t y = x + 1; y <= n; ++y) flip ^= (used >> y) & 1u;
    return flip;
  };
  if (length == n - 2) {
    // The two columns left give the two full sequences below this node.
    for (int32_t x = 1; x <= n; ++x) {
      if (used & (1u << x)) continue;
      int32_t missing = 1;
      while (missing == x || (used & (1u << missing))) ++missing;
      leaves[static_cast<size_t>(missing)].push_back(
          {parent, x + (oddAfter(x) ? SequenceTree::kNegated : 0)});
    }
    return;
  }
  auto& level = tree.levels[static_cast<size_t>(length + 1)];
  for (int32_t x = 1; x <= n; ++x) {
    if (used & (1u << x)) continue;
    level.push_back({parent, x});
    Grow(tree, leaves, n, length + 1, used | (1u << x), oddAfter(x),
         static_cast<int32_t>(level.size()) - 1);
  }
}

// Made once per n (2..kMaxCofactorSize) and shared, read-only, by every
// thread.
const SequenceTree& TreeOf(int32_t n) {
  static std::array<SequenceTree, kMaxCofactorSize + 1> trees;
  static std::array<std::once_flag, kMaxCofactorSize + 1> made;
  std::call_once(made[static_cast<size_t>(n)], [n] {
    SequenceTree& tree = trees[static_cast<size_t>(n)];
    tree.levels.resize(static_cast<size_t>(n - 1));
    LeavesByColumn leaves;
    Grow(tree, leaves, n, 0, 0u, false, 0);
    for (size_t t = 0; t < leaves[1].size(); ++t)
      for (int32_t c = 1; c <= n; ++c) tree.turns.push_back(leaves[static_cast<size_t>(c)][t]);
  });
  return trees[static_cast<size_t>(n)];
}

// The n cofactor sums of one row r, column c's into sums[c - 1]. Each sum
// adds its own terms in its own order; the n sums advance together, so that
// the processor works on n independent additions at a time instead of
// waiting for each one before the next.
template <size_t N>
void SumInTurns(const std::vector<SequenceTree::Leaf>& turns, const double* parents,
                const double* last, double* sums) {
  std::array<double, N> s{};
  const SequenceTree::Leaf* leaf = turns.data();
  const size_t count = turns.size() / N;
  for (size_t t = 0; t < count; ++t, leaf += N) {
#pragma GCC unroll 8
    for (size_t c = 0; c < N; ++c)
      s[c] += parents[static_cast<size_t>(leaf[c].parent)] *
              last[static_cast<size_t>(leaf[c].entry)];
  }
  for (size_t c = 0; c < N; ++c) sums[c] = s[c];
}

void SumRow(const SequenceTree& tree, int32_t n, const double* parents, const double* last,
            double* sums) {
  switch (n) {
    case 2: return SumInTurns<2>(tree.turns, parents, last, sums);
    case 3: return SumInTurns<3>(tree.turns, parents, last, sums);
    case 4: return SumInTurns<4>(tree.turns, parents, last, sums);
    case 5: return SumInTurns<5>(tree.turns, parents, last, sums);
    case 6: return SumInTurns<6>(tree.turns, parents, last, sums);
    case 7: return SumInTurns<7>(tree.turns, parents, last, sums);
    default: return SumInTurns<8>(tree.turns, parents, last, sums);
  }
}
static_assert(kMaxCofactorSize == 8, "SumRow covers n = 2..8");

}  // namespace

void Adjugate(const SquareArray& a, int32_t n, SquareArray& adjugate) {
  if (n == 1) {
    // The empty minor: one empty product, 1.
    adjugate[1][1] = 1.0;
    return;
  }
  const SequenceTree& tree = TreeOf(n);
  const size_t depth = static_cast<size_t>(n - 1);  // rows of a minor
  // products[L][t]: the product of beginning t of level L.
  std::vector<std::vector<double>> products(depth);
  products[0] = {1.0};
  for (size_t L = 1; L < depth; ++L) products[L].resize(tree.levels[L].size());

  for (int32_t r = n; r >= 1; --r) {
    // Row of the minor's row d (0-based): d + 1, or d + 2 from row r on.
    auto row = [&](size_t d) -> const std::array<double, kMaxCofactorSize + 1>& {
      const size_t index = d + 1 >= static_cast<size_t>(r) ? d + 2 : d + 1;
      return a[index];
    };
    const size_t first = r == n ? 1 : static_cast<size_t>(r);
    for (size_t L = first; L < depth; ++L) {
      const auto& entries = row(L - 1);
      const std::vector<double>& parents = products[L - 1];
      std::vector<double>& level = products[L];
      const std::vector<SequenceTree::Node>& nodes = tree.levels[L];
      for (size_t t = 0; t < nodes.size(); ++t) {
        level[t] = parents[static_cast<size_t>(nodes[t].parent)] *
                   entries[static_cast<size_t>(nodes[t].column)];
      }
    }
    // The last row and its negation: an odd permutation's term takes the
    // negated entry, which negates the product exactly.
    std::array<double, 2 * SequenceTree::kNegated> last{};
    for (size_t x = 1; x <= static_cast<size_t>(n); ++x) {
      last[x] = row(depth - 1)[x];
      last[x + SequenceTree::kNegated] = -last[x];
    }
    std::array<double, kMaxCofactorSize> sums{};
    SumRow(tree, n, products[depth - 1].data(), last.data(), sums.data());
    for (int32_t c = 1; c <= n; ++c) {
      const double sum = sums[static_cast<size_t>(c - 1)];
      adjugate[static_cast<size_t>(c)][static_cast<size_t>(r)] = (r + c) % 2 == 0 ? sum : -sum;
    }
  }
}

}  // namespace tessaro
