// Pages of a picture file: a TIFF's chain of image file directories,
// counted without decoding (a scanner's batch may hold hundreds of pages).
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

#include "reading/import/import.h"

namespace tessaro::import {

int32_t PageCount(const std::vector<uint8_t>& bytes, int32_t limit) {
  if (bytes.size() < 8) return 1;
  const bool little = bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0;
  const bool big = bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42;
  if (!little && !big) return 1;
  auto read = [&](size_t at, int size) -> uint64_t {
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) {
      const uint64_t b = bytes[at + static_cast<size_t>(i)];
      v |= little ? b << (8 * i) : b << (8 * (size - 1 - i));
    }
    return v;
  };
  int32_t pages = 0;
  std::set<uint64_t> seen;  // a chain that loops is cut where it closes
  uint64_t ifd = read(4, 4);
  while (ifd != 0 && pages < limit && seen.insert(ifd).second) {
    if (ifd + 2 > bytes.size()) break;
    const uint64_t entries = read(static_cast<size_t>(ifd), 2);
    const uint64_t next = ifd + 2 + 12 * entries;
    if (next + 4 > bytes.size()) break;
    ++pages;
    ifd = read(static_cast<size_t>(next), 4);
  }
  return pages < 1 ? 1 : pages;
}

int32_t PageCountOfFile(const std::string& path, const PictureLimits& limits, int32_t limit) {
  // Only a regular file within the file size limit is read here (a pipe is
  // never opened, a huge file never held); the reading says why it is not.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 1;
  if (info.st_size > limits.MaxFileBytes()) return 1;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  // Any other picture than a TIFF is one page: its first bytes tell.
  char magic[4] = {};
  if (!in.read(magic, sizeof magic)) return 1;
  const bool tiff = (magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M');
  if (!tiff) return 1;
  in.seekg(0);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  return PageCount(bytes, limit);
}

}  // namespace tessaro::import
