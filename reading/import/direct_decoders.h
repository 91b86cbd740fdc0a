// PNG and JPEG decoded with libpng and libjpeg themselves, straight to 8-bit
// grey a row at a time, with the libraries' own error and warning callbacks
// reporting to the calling thread's DecoderMessages (decoder_messages.h).
// The grey is the one Leptonica gives for the same file (pixRead, then
// pixConvertTo8): colour by luminance 0.3 R + 0.5 G + 0.2 B, fewer than 8 bits
// per sample scaled to 0..255, 16 bits by the high byte, alpha ignored; the
// depth and the resolution are reported as Leptonica reports them.
// Pixel rows top first. The picture's size is checked against limits from
// the header, before anything is decoded (LimitError).
// For showing, the same decoders give the picture in colour instead, straight
// into a Raster (0x00BBGGRR, grey as grey colours) a row at a time: the
// samples Leptonica's pixRead gives, colour kept (no gamma, no colour profile
// applied, 16 bits by the high byte, alpha ignored).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "image/limits.h"
#include "image/raster.h"
#include "reading/import/import.h"

namespace tessaro::import {

// Called with the picture and a row's index once that row of picture.tone
// holds its final tones, each row once, top first (empty: not called).
using RowDone = std::function<void(const GreyPicture& picture, size_t y)>;

// Empty when the bytes cannot be decoded (the reason is in the thread's
// DecoderMessages); GreyPicture::format is left to the caller.
std::optional<GreyPicture> DecodePngGrey(const std::vector<uint8_t>& bytes,
                                         const PictureLimits& limits, const RowDone& done = {});
std::optional<GreyPicture> DecodeJpegGrey(const std::vector<uint8_t>& bytes,
                                          const PictureLimits& limits, const RowDone& done = {});

// Empty when the bytes cannot be decoded (the reason is in the thread's
// DecoderMessages). A JPEG of CMYK inks is not decoded here: inks is set.
std::optional<Raster> DecodePngColour(const std::vector<uint8_t>& bytes,
                                      const PictureLimits& limits);
std::optional<Raster> DecodeJpegColour(const std::vector<uint8_t>& bytes,
                                       const PictureLimits& limits, bool& inks);

// The steps both decoders share: the header (size, depth, resolution), the
// limits, then the rows into the grey picture sized for them. Reader gives
// bool ReadHeader(GreyPicture&) and bool ReadRows(GreyPicture&, const
// RowDone&), false on failure.
template <typename Reader>
std::optional<GreyPicture> DecodeWith(Reader& reader, const PictureLimits& limits,
                                      const RowDone& done) {
  GreyPicture grey;
  if (!reader.ReadHeader(grey)) return std::nullopt;
  CheckPictureSize(grey.width, grey.height, limits);
  if (grey.width < 1 || grey.height < 1) return grey;  // the caller says why
  grey.tone.resize(static_cast<size_t>(grey.width) * static_cast<size_t>(grey.height));
  if (!reader.ReadRows(grey, done)) return std::nullopt;
  return grey;
}

// The same for colour: Reader gives bool ReadHeader(GreyPicture&) (only the
// size is used) and bool ReadColourRows(Raster&).
template <typename Reader>
std::optional<Raster> DecodeColourWith(Reader& reader, const PictureLimits& limits) {
  GreyPicture header;
  if (!reader.ReadHeader(header)) return std::nullopt;
  CheckPictureSize(header.width, header.height, limits);
  if (header.width < 1 || header.height < 1) return std::nullopt;
  Raster picture(header.width, header.height);
  if (!reader.ReadColourRows(picture)) return std::nullopt;
  return picture;
}

// Leptonica's luminance of one colour pixel (pixConvertRGBToLuminance), to
// the bit: the weights are its single-precision ones.
inline uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b) {
  const float sum = 0.3f * static_cast<float>(r) + 0.5f * static_cast<float>(g) +
                    0.2f * static_cast<float>(b);
  return static_cast<uint8_t>(static_cast<int>(static_cast<double>(sum) + 0.5));
}

}  // namespace tessaro::import
