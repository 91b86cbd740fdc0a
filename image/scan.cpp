#include "image/scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "base/errors.h"

namespace tessaro {

namespace {

constexpr size_t kBlockSize = 2048;
constexpr int64_t kHeaderBytes = 62;  // file header, info header, two palette entries
// Largest side whose doubled outline coordinates stay within 32 bits.
constexpr int32_t kMaxTopDownRows = (std::numeric_limits<int32_t>::max() - 1) / 2;

std::string SystemText(int err) {
  return err != 0 ? std::string(std::strerror(err)) : std::string("input/output error");
}

// Closes the file on every way out of LoadScanFile.
struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

// Little-endian header fields. A byte beyond the end of the buffer reads as
// 0, so a truncated file still gets its whole report; such a file is not
// proper.
class HeaderReader {
 public:
  explicit HeaderReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint32_t Byte(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0u; }
  uint32_t U16(size_t offset) const { return Byte(offset) | (Byte(offset + 1) << 8); }
  int32_t I32(size_t offset) const {
    const uint32_t v = Byte(offset) | (Byte(offset + 1) << 8) | (Byte(offset + 2) << 16) |
                       (Byte(offset + 3) << 24);
    return static_cast<int32_t>(v);
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

// Bytes per stored row: the row's bits padded to whole 32-bit words. Integer
// division truncates towards zero, so width 0 gives 4 like width 1; for a
// negative width the value is never used to address a pixel.
int64_t StrideFor(int32_t width) {
  const int64_t bytes = (static_cast<int64_t>(width) - 1) / 8 + 1;
  return (bytes + 3) / 4 * 4;
}

}  // namespace

bool Scan::LoadScanFile(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      console_->WriteLine(name + ": does Not exist");
      return false;
    }
    throw IoError(name, SystemText(errno));
  }
  // From here on the previous scan is gone, whatever happens.
  proper_ = false;
  if (S_ISDIR(info.st_mode)) throw IoError(name, SystemText(EISDIR));
  if (!S_ISREG(info.st_mode)) throw IoError(name, "not a regular file");

  errno = 0;
  FileCloser closer{std::fopen(name.c_str(), "rb")};
  if (closer.file == nullptr) throw IoError(name, SystemText(errno));
  // The size is measured on the open file, as the reader sees it.
  struct stat opened {};
  if (::fstat(fileno(closer.file), &opened) != 0) throw IoError(name, SystemText(errno));
  if (opened.st_size > std::numeric_limits<int32_t>::max()) {
    throw IoError(name, "file too large (more than 2147483647 bytes)");
  }
  try {
    CheckFileSize(opened.st_size, Limits);
  } catch (const LimitError& e) {
    throw LimitError(name + ": " + e.what());
  }
  const auto size = static_cast<int32_t>(opened.st_size);
  if (ShowFileSize) console_->WriteLine(std::to_string(size));

  // Block reads; the last read delivers fewer than a whole block (0 bytes
  // when the size is an exact multiple). A file that grew since it was
  // measured is cut at the measured size.
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(size));
  uint8_t block[kBlockSize];
  for (;;) {
    const size_t got = std::fread(block, 1, kBlockSize, closer.file);
    const size_t room = static_cast<size_t>(size) - bytes.size();
    bytes.insert(bytes.end(), block, block + std::min(got, room));
    if (got < kBlockSize) break;
  }
  if (std::ferror(closer.file) != 0) throw IoError(name, SystemText(errno));
  errno = 0;
  const int closed = std::fclose(closer.file);
  closer.file = nullptr;
  if (closed != 0) throw IoError(name, SystemText(errno));

  ScanBytes = std::move(bytes);
  ScanFileSize = size;
  return true;
}

void Scan::LoadScanBytes(std::vector<uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw TessaroError("scan too large (more than 2147483647 bytes)");
  }
  proper_ = false;
  ScanFileSize = static_cast<int32_t>(bytes.size());
  if (ShowFileSize) console_->WriteLine(std::to_string(ScanFileSize));
  ScanBytes = std::move(bytes);
}

bool Scan::CheckScanHeader() {
  const HeaderReader h(ScanBytes);
  ConsoleSink& out = *console_;
  auto line = [&out](const std::string& text) { out.WriteLine(text); };
  auto num = [](int64_t v) { return std::to_string(v); };

  // Main header.
  const char sig0 = static_cast<char>(h.Byte(0)), sig1 = static_cast<char>(h.Byte(1));
  const int32_t sizeField = h.I32(2);
  const int32_t reserved = h.I32(6);
  const int32_t offset = h.I32(10);
  if (ShowHeader) {
    line("Main Header:");
    line(std::string{sig0, sig1} + " = BM");
    line(num(sizeField) + " = " + num(ScanFileSize));
    line(num(reserved) + " = 0");
    line("Offset = " + num(offset));
    line("");
  }
  // Info header.
  const int32_t infoSize = h.I32(14);
  const int32_t width = h.I32(18);
  int32_t height = h.I32(22);
  const uint32_t planes = h.U16(26);
  const uint32_t bitsPerPixel = h.U16(28);
  const int32_t compression = h.I32(30);
  const int32_t imageSize = h.I32(34);
  const int32_t horizontal = h.I32(38);
  const int32_t vertical = h.I32(42);
  const int32_t coloursUsed = h.I32(46);
  const int32_t importantColours = h.I32(50);
  if (ShowHeader) {
    line("Info Header:");
    line("40 = " + num(infoSize));
  }
  line("Width = " + num(width));
  line("Height = " + num(height));
  if (ShowHeader) {
    line("1 = " + num(planes));
    line("1 = " + num(bitsPerPixel));
    line("0 = " + num(compression));
  }
  line("Horizontal Resolution = " + num(horizontal));
  line("Vertical Resolution = " + num(vertical));
  if (ShowHeader) {
    line("? = " + num(imageSize));
    line("2/0 = " + num(coloursUsed));
    line("2/0 = " + num(importantColours));
    line("");
    line("Color Table:");
    static const char* const kLabels[8] = {
        "0 = ", "0 = ", "0 = ", "0 = ", "255 = ", "255 = ", "255 = ", "0 = "};
    for (size_t i = 0; i < 8; ++i) line(kLabels[i] + num(h.Byte(54 + i)));
  }
  const int32_t palette0 = h.I32(54);
  const int32_t palette1 = h.I32(58);

  // Top-down rows: the pixel array holds -height rows, the top one first.
  // A height beyond the largest side stays out of range after turning.
  const bool topDown = height < 0;
  if (topDown) height = height < -kMaxTopDownRows ? std::numeric_limits<int32_t>::max() : -height;
  PixelOffset = offset;
  ScanWidth = width;
  ScanHeight = height;
  const int64_t stride = StrideFor(width);
  RowStride = static_cast<int32_t>(stride);  // |stride| <= 2^28 + 4 for any 32-bit width
  ScanResolution = horizontal / 1000.0;

  bool proper = sig0 == 'B' && sig1 == 'M' && sizeField == ScanFileSize && infoSize == 40 &&
                planes == 1 && bitsPerPixel == 1 && compression == 0 && horizontal == vertical &&
                palette0 == 0 && palette1 == 0xFFFFFF;
  // The bytes themselves must hold what the headers promise: every header
  // byte, and the whole pixel array where the picture has rows to read.
  // Doubled coordinates of the outlines (up to 2 * width + 1) and the pixel
  // count must stay within 32 bits.
  const auto available = static_cast<int64_t>(ScanBytes.size());
  const int64_t maxSide = (std::numeric_limits<int32_t>::max() - 1) / 2;
  proper = proper && available >= kHeaderBytes && offset >= 0 && offset <= available;
  proper = proper && width <= maxSide && height <= maxSide;
  if (width > 0 && height > 0) {
    proper = proper &&
             static_cast<int64_t>(width) * height <= std::numeric_limits<int32_t>::max() &&
             offset + static_cast<int64_t>(height) * stride <= available;
  }
  if (proper && topDown) {
    if (width > 0) {
      // Turned round in place, row for row, and the header then says so.
      for (int64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(ScanBytes.begin() + offset + top * stride,
                         ScanBytes.begin() + offset + (top + 1) * stride,
                         ScanBytes.begin() + offset + bottom * stride);
      }
    }
    for (int i = 0; i < 4; ++i) ScanBytes[22 + i] = static_cast<uint8_t>(height >> (8 * i));
    if (ShowHeader) line("Rows stored top-down: turned round");
  }
  if (!proper) {
    line("Not a proper B/W picture !!");
  } else if (ShowHeader) {
    line("B/W picture OK");
  }
  proper_ = proper;
  return proper;
}

bool Scan::PixelIsBlack(int32_t x, int32_t y) const {
  if (!proper_ || x < 0 || y < 0 || x > ScanWidth - 1 || y > ScanHeight - 1) return false;
  const int64_t index =
      PixelOffset + (static_cast<int64_t>(ScanHeight) - 1 - y) * RowStride + x / 8;
  return (ScanBytes[static_cast<size_t>(index)] & (0x80u >> (x % 8))) == 0;
}

const uint8_t* Scan::RowBytes(int32_t y) const {
  // A picture without columns has no row bytes (its stride may even be
  // negative).
  if (!proper_ || ScanWidth <= 0 || y < 0 || y > ScanHeight - 1) return nullptr;
  const int64_t index = PixelOffset + (static_cast<int64_t>(ScanHeight) - 1 - y) * RowStride;
  return ScanBytes.data() + index;
}

void Scan::Release() {
  ScanBytes.clear();
  ScanBytes.shrink_to_fit();
  proper_ = false;
}

}  // namespace tessaro
