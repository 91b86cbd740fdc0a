// Pages of a picture file: a TIFF's chain of image file directories, walked
// once without decoding (a scanner's batch may hold hundreds of pages).
#include <cstdint>
#include <set>

#include "reading/import/import.h"

namespace tessaro::import {

namespace {

constexpr uint16_t kImageWidthTag = 256;
constexpr uint16_t kImageLengthTag = 257;
// The field types a size may have in a classic TIFF's entry: BYTE, SHORT,
// LONG, SSHORT, SLONG.
constexpr uint16_t kByteType = 1;
constexpr uint16_t kShortType = 3;
constexpr uint16_t kLongType = 4;
constexpr uint16_t kSignedShortType = 8;
constexpr uint16_t kSignedLongType = 9;

}  // namespace

TiffPageChain WalkTiffPages(const std::vector<uint8_t>& bytes, int32_t limit) {
  TiffPageChain chain;
  if (bytes.size() < 8) return chain;
  const bool little = bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0;
  const bool big = bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42;
  if (!little && !big) return chain;
  auto read = [&](uint64_t at, int size) -> uint64_t {
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) {
      const uint64_t b = bytes[static_cast<size_t>(at) + static_cast<size_t>(i)];
      v |= little ? b << (8 * i) : b << (8 * (size - 1 - i));
    }
    return v;
  };
  std::set<uint64_t> seen;  // a chain that loops is cut where it closes
  uint64_t ifd = read(4, 4);
  while (ifd != 0 && seen.insert(ifd).second) {
    if (static_cast<int32_t>(chain.pages.size()) >= limit) {
      chain.more = true;
      break;
    }
    if (ifd + 2 > bytes.size()) {
      chain.cut = true;
      break;
    }
    const uint64_t entries = read(ifd, 2);
    const uint64_t next = ifd + 2 + 12 * entries;
    if (next + 4 > bytes.size()) {
      chain.cut = true;
      break;
    }
    TiffPage page;
    page.offset = ifd;
    for (uint64_t e = 0; e < entries; ++e) {
      const uint64_t at = ifd + 2 + 12 * e;
      const auto tag = static_cast<uint16_t>(read(at, 2));
      if (tag != kImageWidthTag && tag != kImageLengthTag) continue;
      const auto type = static_cast<uint16_t>(read(at + 2, 2));
      int64_t value = 0;
      if (type == kByteType) value = static_cast<int64_t>(read(at + 8, 1));
      if (type == kShortType) value = static_cast<int64_t>(read(at + 8, 2));
      if (type == kSignedShortType) value = static_cast<int16_t>(read(at + 8, 2));
      if (type == kLongType) value = static_cast<int64_t>(read(at + 8, 4));
      if (type == kSignedLongType) value = static_cast<int32_t>(read(at + 8, 4));
      (tag == kImageWidthTag ? page.width : page.height) = value;
    }
    chain.pages.push_back(page);
    ifd = read(next, 4);
  }
  return chain;
}

int32_t PageCount(const std::vector<uint8_t>& bytes, int32_t limit) {
  const auto pages = static_cast<int32_t>(WalkTiffPages(bytes, limit).pages.size());
  return pages < 1 ? 1 : pages;
}

}  // namespace tessaro::import
