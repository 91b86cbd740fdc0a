/*
 * Reads a K/N text and cuts a sorted list at two floored boundaries; part K ends at the index
 * where part K+1 begins, so parts neither overlap nor leave gaps.
 */
#include "cli/shard_select.h"

#include <algorithm>
#include <charconv>

namespace tessaro {

namespace {

std::optional<uint64_t> Number(const std::string& text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number past 2^64-1 sets error, and a tail as in "3x" stops end early.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// floor(part * total / count) without overflow (part <= count).
size_t Boundary(uint64_t part, size_t total, uint64_t count) {
  const unsigned __int128 product = static_cast<unsigned __int128>(part) * total;
  return static_cast<size_t>(product / count);
}

}  // namespace

std::optional<ShardSpec> ParseShard(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const auto index = Number(text.substr(0, slash));
  const auto count = Number(text.substr(slash + 1));
  // An index from 1 to count also rules out a count of zero, which Boundary divides by.
  if (!index || !count || *index < 1 || *index > *count) return std::nullopt;
  return ShardSpec{*index, *count};
}

std::vector<std::string> TakeShard(std::vector<std::string> files, const ShardSpec& shard) {
  std::sort(files.begin(), files.end());
  // Ten files in 3 parts have boundaries 0, 3, 6, 10, so part 3 takes four.
  const size_t first = Boundary(shard.index - 1, files.size(), shard.count);
  const size_t last = Boundary(shard.index, files.size(), shard.count);
  return {std::make_move_iterator(files.begin() + static_cast<std::ptrdiff_t>(first)),
          std::make_move_iterator(files.begin() + static_cast<std::ptrdiff_t>(last))};
}

}  // namespace tessaro
