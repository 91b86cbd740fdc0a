// Writes a proper two-colour scan file in memory: 14-byte file header,
// 40-byte info header, palette black then white (bit 1 = white), rows
// bottom-up padded to whole 32-bit words (padding bits and bytes 0), the
// leftmost pixel in the most significant bit, equal horizontal and vertical
// resolution, 62 bytes before the pixels. A file of this form read by Scan
// and written again comes out byte for byte the same.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/bitmap.h"

namespace tessaro {

// Bytes before the pixel array of a scan file.
inline constexpr int64_t kScanPixelOffset = 62;  // 14 + 40 + two palette entries

// The header of the scan file of a width x height picture; pixelsPerMetre is
// rounded half to even. Throws TessaroError for a picture without pixels, a
// resolution that is not a finite number from 0 to the 32-bit limit, or a
// picture too large for the 32-bit size fields.
std::array<uint8_t, kScanPixelOffset> ScanFileHeader(int32_t width, int32_t height,
                                                     double pixelsPerMetre);

// The whole scan file of the bitmap; the errors of ScanFileHeader.
std::vector<uint8_t> EncodeScanBytes(const Bitmap& pixels, double pixelsPerMetre);

// Fills white[0..width-1] for picture row y (0 = top) with 1 for a white
// pixel and 0 for a black one.
using ScanRowFiller = std::function<void(int32_t y, uint8_t* white)>;

// The scan file of the picture the rows give; the errors of ScanFileHeader.
std::vector<uint8_t> EncodeScan(int32_t width, int32_t height, double pixelsPerMetre,
                                const ScanRowFiller& fillRow);

}  // namespace tessaro
