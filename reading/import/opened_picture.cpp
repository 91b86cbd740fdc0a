#include "reading/import/opened_picture.h"

#include <leptonica/allheaders.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "image/leptonica_support.h"
#include "reading/import/decoder_messages.h"

namespace tessaro::import {

namespace {

std::vector<uint8_t> FileBytes(const std::string& file, const PictureLimits& limits) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) throw IoError(file, error.message());
  CheckFileSize(static_cast<int64_t>(size), limits);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    throw IoError(file, "cannot read the file");
  return bytes;
}

Colour Grey(uint32_t tone) { return tone | (tone << 8) | (tone << 16); }

}  // namespace

Raster DecodeOpenedPicture(const std::string& file, const PictureLimits& limits) {
  const std::vector<uint8_t> bytes = FileBytes(file, limits);
  const QuietLeptonica quiet;
  const DecoderMessages messages;
  const std::string cannot = "cannot decode the picture";
  l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, colourMap = 0;
  if (bytes.size() < 12 ||
      pixReadHeaderMem(bytes.data(), bytes.size(), &format, &w, &h, &bps, &spp, &colourMap) != 0)
    throw TessaroError(cannot);
  CheckPictureSize(w, h, limits);
  PixPtr pix(pixReadMem(bytes.data(), bytes.size()));
  if (!pix) throw TessaroError(cannot);
  // Grey of 8 bits without a palette is taken as it is; anything else
  // through Leptonica's conversion to 32-bit colour.
  const bool grey = pixGetDepth(pix.get()) == 8 && pixGetColormap(pix.get()) == nullptr;
  if (!grey && pixGetDepth(pix.get()) != 32) {
    pix.reset(pixConvertTo32(pix.get()));
    if (!pix) throw std::bad_alloc();
  }
  const int32_t width = pixGetWidth(pix.get()), height = pixGetHeight(pix.get());
  Raster out(width, height);
  const l_uint32* data = pixGetData(pix.get());
  const l_int32 wpl = pixGetWpl(pix.get());
  for (int32_t y = 0; y < height; ++y) {
    const l_uint32* line = data + static_cast<size_t>(y) * static_cast<size_t>(wpl);
    for (int32_t x = 0; x < width; ++x) {
      if (grey) {
        out.SetPixel(x, y, Grey(GET_DATA_BYTE(line, x)));
      } else {
        l_int32 r = 0, g = 0, b = 0;
        extractRGBValues(line[x], &r, &g, &b);
        out.SetPixel(x, y, static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) |
                               (static_cast<Colour>(b) << 16));
      }
    }
  }
  return out;
}

}  // namespace tessaro::import
