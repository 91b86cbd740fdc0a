// The 1-bit BMP that the reader takes, thresholded at half coverage.
#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/atomic_file.h"
#include "base/errors.h"
#include "image/scan_writer.h"
#include "punch/punch.h"

namespace tessaro::punch {

std::vector<uint8_t> EncodeBmp(const CoverageImage& image) {
  // The row callback below indexes the coverage without bounds checks, so the count must match
  // exactly. The factors are widened before multiplying because 70000 by 70000 overflows 32 bits.
  if (image.width < 1 || image.height < 1 ||
      image.coverage.size() !=
          static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    throw TessaroError("coverage image has no pixels or the wrong number of them");
  }
  // Dividing by the metres in an inch gives dots per metre: 300 dpi becomes about 11811.
  return EncodeScan(image.width, image.height, image.dpi / 0.0254, [&](int32_t y, uint8_t* white) {
    const float* cov =
        image.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    // Exactly 0.5 gives white, 0.49 gives black.
    for (int32_t x = 0; x < image.width; ++x) white[x] = cov[x] >= 0.5f;  // half coverage
  });
}

std::vector<uint8_t> PunchPage(const PageSpec& page) { return EncodeBmp(RenderCoverage(page)); }

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteBytesAtomically(path, bytes);
}

}  // namespace tessaro::punch
