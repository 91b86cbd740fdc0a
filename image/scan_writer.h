// Writes a proper two-colour scan in memory: 14-byte file header, 40-byte
// info header, palette black then white (bit 1 = white), rows bottom-up
// padded to whole 32-bit words, the leftmost pixel in the most significant
// bit, equal horizontal and vertical resolution.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tessaro {

// Fills white[0..width-1] for picture row y (0 = top) with 1 for a white
// pixel and 0 for a black one.
using ScanRowFiller = std::function<void(int32_t y, uint8_t* white)>;

// pixelsPerMetre is rounded half to even. Throws TessaroError for a picture
// without pixels, a resolution that is not a finite number from 0 to the
// 32-bit limit, or a picture too large for the 32-bit size fields.
std::vector<uint8_t> EncodeScan(int32_t width, int32_t height, double pixelsPerMetre,
                                const ScanRowFiller& fillRow);

}  // namespace tessaro
