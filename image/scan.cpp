#include "image/scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "base/errors.h"
#include "image/scan_writer.h"

namespace tessaro {

namespace {

constexpr size_t kBlockSize = 2048;
// The most the C library reads ahead of the blocks at a time.
constexpr size_t kReadAhead = size_t{4} << 20;
constexpr int64_t kHeaderBytes = 62;  // file header, info header, two palette entries
// Largest side whose doubled outline coordinates stay within 32 bits.
constexpr int32_t kMaxSide = (std::numeric_limits<int32_t>::max() - 1) / 2;

std::string SystemText(int err) {
  return err != 0 ? std::string(std::strerror(err)) : std::string("input/output error");
}

// Whether the first bytes may begin a picture that some decoder knows: the
// formats the import takes (BMP, PNG, TIFF, JPEG, PNM) and those it names
// when it refuses them (GIF, WebP, JPEG 2000).
bool MayBePicture(const std::vector<uint8_t>& head) {
  auto starts = [&head](const char* magic, size_t length, size_t at = 0) {
    return head.size() >= at + length && std::memcmp(head.data() + at, magic, length) == 0;
  };
  if (starts("BM", 2) || starts("\x89PNG", 4) || starts("II*\0", 4) || starts("MM\0*", 4) ||
      starts("\xff\xd8\xff", 3) || starts("GIF8", 4) || starts("WEBP", 4, 8) ||
      starts("\0\0\0\x0cjP", 6) || starts("\xff\x4f\xff\x51", 4)) {
    return true;
  }
  return head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7';  // PNM, PAM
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
  HeaderReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  uint32_t Byte(size_t offset) const { return offset < size_ ? bytes_[offset] : 0u; }
  uint32_t U16(size_t offset) const { return Byte(offset) | (Byte(offset + 1) << 8); }
  int32_t I32(size_t offset) const {
    const uint32_t v = Byte(offset) | (Byte(offset + 1) << 8) | (Byte(offset + 2) << 16) |
                       (Byte(offset + 3) << 24);
    return static_cast<int32_t>(v);
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
};

// Bytes per stored row: the row's bits padded to whole 32-bit words. Integer
// division truncates towards zero, so width 0 gives 4 like width 1; for a
// negative width the value is never used to address a pixel.
int64_t StrideFor(int32_t width) {
  const int64_t bytes = (static_cast<int64_t>(width) - 1) / 8 + 1;
  return (bytes + 3) / 4 * 4;
}

// Eight file bytes, read big-endian, as a bitmap word: black is 1.
inline uint64_t BitmapWord(const uint8_t* bytes) {
  uint64_t w = 0;
  std::memcpy(&w, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  return ~w;
}

// The pixel array of a proper file as a bitmap: file row r (bottom-up, or
// top-down) becomes picture row height - 1 - r (or r). The file's bit 1 is
// white, the bitmap's 1 black; bytes read big-endian eight at a time are
// the bitmap's word order. Padding bits of the file are dropped (the bitmap
// clears its own).
Bitmap DecodeRows(const std::vector<uint8_t>& bytes, int64_t offset, int32_t width, int32_t height,
                  int64_t stride, bool topDown) {
  const size_t usedBytes = (static_cast<size_t>(width) + 7) / 8;
  const size_t words = (static_cast<size_t>(width) + Bitmap::kWordBits - 1) / Bitmap::kWordBits;
  const size_t wholeWords = usedBytes / 8;  // the words whose 8 bytes all hold pixels
  return Bitmap::Written(width, height, [&](int32_t y, uint64_t* row) {
    const int64_t fileRow = topDown ? y : int64_t{height} - 1 - y;
    const uint8_t* src = bytes.data() + offset + fileRow * stride;
    for (size_t i = 0; i < wholeWords; ++i) row[i] = BitmapWord(src + i * 8);
    if (wholeWords < words) {
      // The last word's bytes that hold pixels, the rest 0 before the
      // inversion (white padding, cleared by the bitmap anyway).
      uint8_t tail[8] = {};
      std::memcpy(tail, src + wholeWords * 8, usedBytes - wholeWords * 8);
      row[wholeWords] = BitmapWord(tail);
    }
  });
}

}  // namespace

bool Scan::LoadScanFile(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      trace_.Emit(TraceKind::ScanMissing, {}, {}, name);
      return false;
    }
    throw IoError(name, SystemText(errno));
  }
  // From here on the previous scan is gone, whatever happens.
  proper_ = false;
  if (S_ISDIR(info.st_mode)) throw IoError(name, SystemText(EISDIR));
  if (!S_ISREG(info.st_mode)) throw IoError(name, "not a regular file");

  errno = 0;
  // The library's buffer, kept until the file is closed; the library writes
  // it before reading it, so it is not cleared first.
  std::unique_ptr<char[]> readAhead;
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
  if (ShowFileSize) trace_.Emit(TraceKind::ScanFileSize, {size});

  // A file whose first bytes are no picture's is kept to its first block:
  // the decoder refuses it from those as from the whole, and a huge file of
  // something else is neither read nor held.
  if (static_cast<size_t>(size) > kBlockSize) {
    std::vector<uint8_t> head(kBlockSize);
    size_t got = 0;
    while (got < head.size()) {
      const ssize_t n = ::pread(fileno(closer.file), head.data() + got, head.size() - got,
                                static_cast<off_t>(got));
      if (n > 0) {
        got += static_cast<size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    if (got == head.size() && !MayBePicture(head)) {
      Forget();
      bytes_ = std::move(head);
      ScanFileSize = size;
      return true;
    }
  }

  // Block reads; the last read delivers fewer than a whole block (0 bytes
  // when the size is an exact multiple). A file that grew since it was
  // measured is cut at the measured size. The library reads ahead for the
  // blocks in pieces as large as the file (up to kReadAhead): with its
  // default buffer of a few KB a 1.4 MB scan took some 340 system reads and
  // 0.8 ms.
  const size_t readAheadSize = std::min<size_t>(static_cast<size_t>(size) + 1, kReadAhead);
  readAhead = std::make_unique_for_overwrite<char[]>(readAheadSize);
  std::setvbuf(closer.file, readAhead.get(), _IOFBF, readAheadSize);
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(size));
  uint8_t block[kBlockSize];
  for (;;) {
    const size_t got = fread_unlocked(block, 1, kBlockSize, closer.file);  // this thread's own FILE
    const size_t room = static_cast<size_t>(size) - bytes.size();
    bytes.insert(bytes.end(), block, block + std::min(got, room));
    if (got < kBlockSize) break;
  }
  if (std::ferror(closer.file) != 0) throw IoError(name, SystemText(errno));
  // Cut while it was read: what was read is no whole version of the file.
  if (bytes.size() < static_cast<size_t>(size)) throw IoError(name, "the file shrank while it was read");
  errno = 0;
  const int closed = std::fclose(closer.file);
  closer.file = nullptr;
  if (closed != 0) throw IoError(name, SystemText(errno));

  Forget();
  bytes_ = std::move(bytes);
  ScanFileSize = size;
  return true;
}

void Scan::LoadScanBytes(std::vector<uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw TessaroError("scan too large (more than 2147483647 bytes)");
  }
  Forget();
  ScanFileSize = static_cast<int32_t>(bytes.size());
  if (ShowFileSize) trace_.Emit(TraceKind::ScanFileSize, {ScanFileSize});
  bytes_ = std::move(bytes);
}

void Scan::LoadBitmap(Bitmap pixels, double pixelsPerMetre) {
  const auto header = ScanFileHeader(pixels.Width(), pixels.Height(), pixelsPerMetre);
  const int32_t size = HeaderReader(header.data(), header.size()).I32(2);
  Forget();
  ScanFileSize = size;
  if (ShowFileSize) trace_.Emit(TraceKind::ScanFileSize, {ScanFileSize});
  std::copy(header.begin(), header.end(), header_.begin());
  available_ = size;
  pixels_ = std::move(pixels);
  decoded_ = true;
}

void Scan::LoadMirrorImage(const Scan& source) {
  const Trace quiet;
  if (!source.decoded_) {
    if (&source != this) {
      Scan probe(quiet);
      probe.bytes_ = source.bytes_;
      probe.ScanFileSize = source.ScanFileSize;
      if (!probe.Check(quiet)) throw TessaroError("not a proper scan");
      LoadMirrorImage(probe);
      return;
    }
    // Decoded silently here; the check that comes next reports.
    if (!Check(quiet)) throw TessaroError("not a proper scan");
  } else if (!source.proper_) {
    throw TessaroError("not a proper scan");
  }
  Bitmap mirrored = source.pixels_.Mirrored();
  const std::array<uint8_t, 62> header = source.header_;
  const int64_t available = source.available_;
  const int32_t size = source.ScanFileSize;
  Forget();
  ScanFileSize = size;
  if (ShowFileSize) trace_.Emit(TraceKind::ScanFileSize, {ScanFileSize});
  header_ = header;
  available_ = available;
  pixels_ = std::move(mirrored);
  decoded_ = true;
}

void Scan::Forget() {
  proper_ = false;
  decoded_ = false;
  storedTopDown_ = false;
  available_ = 0;
  pixels_ = Bitmap{};
  bytes_.clear();
  bytes_.shrink_to_fit();
}

bool Scan::CheckScanHeader() { return Check(trace_); }

bool Scan::IsProperFile(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  const Trace quiet;
  Scan probe(quiet);
  probe.ScanFileSize = static_cast<int32_t>(bytes.size());
  probe.probed_ = &bytes;
  return probe.Check(quiet, false);
}

bool Scan::Check(Trace out, bool decode) {
  const std::vector<uint8_t>& file = probed_ != nullptr ? *probed_ : bytes_;
  const HeaderReader h = decoded_ ? HeaderReader(header_.data(), header_.size())
                                  : HeaderReader(file.data(), file.size());
  // Main header.
  const char sig0 = static_cast<char>(h.Byte(0)), sig1 = static_cast<char>(h.Byte(1));
  const int32_t sizeField = h.I32(2);
  const int32_t reserved = h.I32(6);
  const int32_t offset = h.I32(10);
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
  if (out) {
    const int64_t fields[] = {ShowHeader ? 1 : 0, h.Byte(0), h.Byte(1), sizeField, ScanFileSize,
                              reserved, offset, infoSize, width, height, planes, bitsPerPixel,
                              compression, horizontal, vertical, imageSize, coloursUsed,
                              importantColours, h.Byte(54), h.Byte(55), h.Byte(56), h.Byte(57),
                              h.Byte(58), h.Byte(59), h.Byte(60), h.Byte(61)};
    out.Emit(TraceKind::ScanHeader, fields, {});
  }
  const int32_t palette0 = h.I32(54);
  const int32_t palette1 = h.I32(58);

  // Top-down rows: the pixel array holds -height rows, the top one first.
  // A height beyond the largest side stays out of range after turning.
  const bool topDown = height < 0;
  if (topDown) height = height < -kMaxSide ? std::numeric_limits<int32_t>::max() : -height;
  PixelOffset = offset;
  ScanWidth = width;
  ScanHeight = height;
  const int64_t stride = StrideFor(width);
  RowStride = static_cast<int32_t>(stride);  // |stride| <= 2^28 + 4 for any 32-bit width
  ScanResolution = horizontal / 1000.0;
  pixelsPerMetre_ = horizontal;

  bool proper = sig0 == 'B' && sig1 == 'M' && sizeField == ScanFileSize && infoSize == 40 &&
                planes == 1 && bitsPerPixel == 1 && compression == 0 && horizontal == vertical &&
                palette0 == 0 && palette1 == 0xFFFFFF;
  // The bytes themselves must hold what the headers promise: every header
  // byte, and the whole pixel array where the picture has rows to read.
  // Doubled coordinates of the outlines (up to 2 * width + 1) and the pixel
  // count must stay within 32 bits.
  const int64_t available = decoded_ ? available_ : static_cast<int64_t>(file.size());
  proper = proper && available >= kHeaderBytes && offset >= 0 && offset <= available;
  proper = proper && width <= kMaxSide && height <= kMaxSide;
  if (width > 0 && height > 0) {
    proper = proper &&
             static_cast<int64_t>(width) * height <= std::numeric_limits<int32_t>::max() &&
             offset + static_cast<int64_t>(height) * stride <= available;
  }
  if (proper && !decoded_ && decode) {
    // The rows are decoded once, in picture order whichever way the file
    // stores them, and the file's bytes let go; the header is kept for the
    // checks to come, and says from now on that the rows are bottom-up.
    pixels_ = DecodeRows(bytes_, offset, std::max(width, 0), height, stride, topDown);
    std::copy(bytes_.begin(), bytes_.begin() + kHeaderBytes, header_.begin());
    available_ = available;
    decoded_ = true;
    storedTopDown_ = topDown;
    bytes_.clear();
    bytes_.shrink_to_fit();
    if (topDown) {
      for (int i = 0; i < 4; ++i) header_[22 + i] = static_cast<uint8_t>(height >> (8 * i));
      if (ShowHeader) out.Emit(TraceKind::ScanRowsTurned);
    }
  }
  out.Emit(TraceKind::ScanChecked, {proper ? 1 : 0, ShowHeader ? 1 : 0});
  proper_ = proper;
  return proper;
}

bool Scan::PixelIsBlack(int32_t x, int32_t y) const { return proper_ && pixels_.Pixel(x, y); }

void Scan::Release() { Forget(); }

}  // namespace tessaro
