// --shard K/N: the K-th of N equal parts of a batch's list, so that every
// task of an array job can be given the same list (or folder) and read its
// own part. The whole list (folders already listed) is sorted first, so the
// parts do not depend on the order the list was written in; part K holds
// the sorted names floor((K-1)*M/N) .. floor(K*M/N)-1 of M, so part sizes
// differ by at most one and the parts in order 1..N are the sorted list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct ShardSpec {
  uint64_t index = 1;  // K, 1-based
  uint64_t count = 1;  // N
};

// "K/N" with 1 <= K <= N (decimal digits only; N up to 2^64-1); else nothing.
std::optional<ShardSpec> ParseShard(const std::string& text);

std::vector<std::string> TakeShard(std::vector<std::string> files, const ShardSpec& shard);

}  // namespace tessaro
