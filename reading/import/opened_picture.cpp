/*
 * Turns the bytes of one picture file into a colour raster. The file is read whole into memory
 * once its size has passed the limits, and its leading bytes choose the route. PNG and ordinary
 * JPEG go to the direct decoders, while a JPEG they decline because of its inks joins the
 * remaining formats in Leptonica, where the header's dimensions are checked before the pixels are
 * decoded. Leptonica's result is then unpacked row by row into the raster.
 */
#include "reading/import/opened_picture.h"

#include <leptonica/allheaders.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "image/leptonica_support.h"
#include "reading/import/decoder_messages.h"
#include "reading/import/direct_decoders.h"

namespace tessaro::import {

namespace {

std::vector<uint8_t> FileBytes(const std::string& file, const PictureLimits& limits) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) throw IoError(file, error.message());
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  CheckFileSize(static_cast<int64_t>(size), limits);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A file that has shrunk since its size was taken gives a short read and ends here as an
  // IoError.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    throw IoError(file, "cannot read the file");
  return bytes;
}

Colour Grey(uint32_t tone) { return tone | (tone << 8) | (tone << 16); }

// Red goes in the low byte: r 255, g 128, b 0 gives 0x000080FF.
Colour Rgb(l_int32 r, l_int32 g, l_int32 b) {
  return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

// A picture of Leptonica's in colour, a row at a time from the depth it was
// decoded at: the colours pixConvertTo32 gives (1 bit: 0 white, 1 black; a
// palette by its entries), without its 32-bit copy of the whole picture. The
// depths met seldom go through that copy.
Raster ColourOf(PixPtr pix) {
  const l_int32 depth = pixGetDepth(pix.get());
  PIXCMAP* palette = pixGetColormap(pix.get());
  // Without a palette, depths such as 2, 4 and 16 bits fail this test and are converted.
  const bool rowWise = depth == 32 || (depth == 8 && !palette) || (depth == 1 && !palette) ||
                       (palette && depth <= 8);
  if (!rowWise) {
    pix.reset(pixConvertTo32(pix.get()));
    if (!pix) throw std::bad_alloc();
    // The palette belonged to the pix just replaced, so the pointer must not be used again.
    palette = nullptr;
  }
  const l_int32 d = pixGetDepth(pix.get());
  std::vector<Colour> entries;
  if (palette) {
    // One entry for each value d bits can hold, so a pixel beyond the palette's count reads black,
    // not past the end: 16 entries at 4 bits, even if the palette has 10.
    entries.resize(size_t{1} << d, kBlack);
    for (l_int32 i = 0; i < pixcmapGetCount(palette) && i < (1 << d); ++i) {
      l_int32 r = 0, g = 0, b = 0;
      pixcmapGetColor(palette, i, &r, &g, &b);
      entries[static_cast<size_t>(i)] = Rgb(r, g, b);
    }
  }
  const int32_t width = pixGetWidth(pix.get()), height = pixGetHeight(pix.get());
  Raster out(width, height);
  const l_uint32* data = pixGetData(pix.get());
  const l_int32 wpl = pixGetWpl(pix.get());
  for (int32_t y = 0; y < height; ++y) {
    // Rows are whole 32-bit words, so the step is wpl and not the width.
    const l_uint32* line = data + static_cast<size_t>(y) * static_cast<size_t>(wpl);
    Colour* row = out.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      if (d == 32) {
        l_int32 r = 0, g = 0, b = 0;
        extractRGBValues(line[x], &r, &g, &b);
        row[x] = Rgb(r, g, b);
      } else {
        const l_uint32 v = d == 1   ? GET_DATA_BIT(line, x)
                           : d == 2 ? GET_DATA_DIBIT(line, x)
                           : d == 4 ? GET_DATA_QBIT(line, x)
                                    : GET_DATA_BYTE(line, x);
        if (palette)
          row[x] = entries[v];
        else
          row[x] = d == 1 ? (v ? kBlack : kWhite) : Grey(v);
      }
    }
  }
  return out;
}

}  // namespace

Raster DecodeOpenedPicture(const std::string& file, const PictureLimits& limits) {
  const std::vector<uint8_t> bytes = FileBytes(file, limits);
  const QuietLeptonica quiet;
  const DecoderMessages messages;
  const std::string cannot = "cannot decode the picture";
  // The format test below is given no length, so very short files are turned away first.
  if (bytes.size() < 12) throw TessaroError(cannot);
  l_int32 format = IFF_UNKNOWN;
  findFileFormatBuffer(bytes.data(), &format);
  if (format == IFF_PNG) {
    std::optional<Raster> picture = DecodePngColour(bytes, limits);
    if (!picture) throw TessaroError(cannot);
    return *std::move(picture);
  }
  if (format == IFF_JFIF_JPEG) {
    // Tells a JPEG left to Leptonica (inks true) from one that failed to decode.
    bool inks = false;
    std::optional<Raster> picture = DecodeJpegColour(bytes, limits, inks);
    if (picture) return *std::move(picture);
    if (!inks) throw TessaroError(cannot);
    // CMYK: Leptonica's own conversion of the inks to colour.
  }
  l_int32 w = 0, h = 0, bps = 0, spp = 0, colourMap = 0;
  if (pixReadHeaderMem(bytes.data(), bytes.size(), &format, &w, &h, &bps, &spp, &colourMap) != 0)
    throw TessaroError(cannot);
  CheckPictureSize(w, h, limits);
  PixPtr pix(pixReadMem(bytes.data(), bytes.size()));
  if (!pix) throw TessaroError(cannot);
  return ColourOf(std::move(pix));
}

}  // namespace tessaro::import
