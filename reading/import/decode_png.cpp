// PNG to grey, or to colour for showing, with libpng (direct_decoders.h).
// libpng reports through callbacks that must not return from an error: the
// failing call comes back through setjmp in the one function that made it,
// and the reader's destructor frees libpng's structures on every way out.
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <string>

#include "reading/import/decoder_messages.h"
#include "reading/import/direct_decoders.h"

namespace tessaro::import {
namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->size - source->at) png_error(png, "Read Error");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

void OnError(png_structp png, png_const_charp message) {
  DecoderMessages::Report(std::string("libpng error: ") + (message ? message : ""));
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp message) {
  DecoderMessages::Report(std::string("libpng warning: ") + (message ? message : ""));
}

class PngReader {
 public:
  // colour: the rows as Raster pixels (ReadColourRows), else as grey.
  PngReader(const std::vector<uint8_t>& bytes, bool colour)
      : source_{bytes.data(), bytes.size()}, colour_(colour) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngReader() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // The header and the transforms to 8 bits per sample; false on failure.
  bool ReadHeader(GreyPicture& grey) {
    if (!png_ || !info_) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_read_fn(png_, &source_, &ReadBytes);
    png_read_info(png_, info_);
    const png_uint_32 width = png_get_image_width(png_, info_);
    const png_uint_32 height = png_get_image_height(png_, info_);
    const int bitDepth = png_get_bit_depth(png_, info_);
    const int colourType = png_get_color_type(png_, info_);
    grey.width = static_cast<int32_t>(width);
    grey.height = static_cast<int32_t>(height);
    // As Leptonica keeps it: a palette at its own depth (with transparency
    // as 32: Leptonica makes it colour and alpha), grey at its own (16
    // stripped to 8), anything with colour or alpha as 32.
    const bool seeThrough = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE)
      grey.depth = seeThrough ? 32 : bitDepth;
    else if (colourType == PNG_COLOR_TYPE_GRAY)
      grey.depth = bitDepth == 16 ? 8 : bitDepth;
    else
      grey.depth = 32;
    const png_uint_32 xppm = png_get_x_pixels_per_meter(png_, info_);
    const png_uint_32 yppm = png_get_y_pixels_per_meter(png_, info_);
    const auto dpi = [](png_uint_32 ppm) {
      return static_cast<int32_t>(static_cast<double>(static_cast<float>(ppm)) / 39.37 + 0.5);
    };
    const int32_t xDpi = dpi(xppm);
    grey.fileDpi = (xDpi > 0 && xDpi == dpi(yppm) && xDpi <= kMaxDpi) ? xDpi : 0;

    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png_);
    if (bitDepth == 16) png_set_strip_16(png_);
    // A palette's transparency becomes alpha on the way to colour.
    if ((colourType & PNG_COLOR_MASK_ALPHA) || seeThrough) png_set_strip_alpha(png_);
    if (colour_) {
      // Four bytes a pixel in the Raster's own order, the fourth 0: libpng
      // writes the rows straight into the Raster's memory.
      if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png_);
      if constexpr (std::endian::native == std::endian::little) {
        png_set_filler(png_, 0, PNG_FILLER_AFTER);
      } else {
        png_set_bgr(png_);
        png_set_filler(png_, 0, PNG_FILLER_BEFORE);
      }
    }
    interlaced_ = png_set_interlace_handling(png_) > 1;
    png_read_update_info(png_, info_);
    channels_ = png_get_channels(png_, info_);
    if (colour_)
      return channels_ == 4 && png_get_rowbytes(png_, info_) == static_cast<size_t>(width) * 4;
    return channels_ == 1 || channels_ == 3;
  }

  // The rows into picture (sized already); false on failure.
  bool ReadColourRows(Raster& picture) {
    if (setjmp(png_jmpbuf(png_))) return false;
    const auto height = static_cast<size_t>(picture.Height());
    if (interlaced_) {
      // The passes fill the whole picture in turn, in place.
      rows_.resize(height);
      for (size_t y = 0; y < height; ++y)
        rows_[y] = reinterpret_cast<png_bytep>(picture.Row(static_cast<int32_t>(y)));
      png_read_image(png_, rows_.data());
    } else {
      for (size_t y = 0; y < height; ++y)
        png_read_row(png_, reinterpret_cast<png_bytep>(picture.Row(static_cast<int32_t>(y))),
                     nullptr);
    }
    png_read_end(png_, nullptr);
    return true;
  }

  // The rows, made grey into picture.tone (sized already); false on failure.
  bool ReadRows(GreyPicture& grey, const RowDone& done) {
    if (setjmp(png_jmpbuf(png_))) return false;
    const int channels = channels_;
    const size_t width = static_cast<size_t>(grey.width);
    const size_t rowBytes = width * static_cast<size_t>(channels);
    if (interlaced_) {
      // The passes fill the whole picture in turn.
      whole_.resize(rowBytes * static_cast<size_t>(grey.height));
      rows_.resize(static_cast<size_t>(grey.height));
      for (size_t y = 0; y < rows_.size(); ++y) rows_[y] = whole_.data() + y * rowBytes;
      png_read_image(png_, rows_.data());
      for (size_t y = 0; y < rows_.size(); ++y) {
        ToGrey(rows_[y], grey, y, channels);
        if (done) done(grey, y);
      }
    } else {
      row_.resize(rowBytes);
      for (size_t y = 0; y < static_cast<size_t>(grey.height); ++y) {
        if (channels == 1) {
          png_read_row(png_, grey.tone.data() + y * width, nullptr);
        } else {
          png_read_row(png_, row_.data(), nullptr);
          ToGrey(row_.data(), grey, y, channels);
        }
        if (done) done(grey, y);
      }
    }
    png_read_end(png_, nullptr);
    return true;
  }

 private:
  static void ToGrey(const uint8_t* row, GreyPicture& grey, size_t y, int channels) {
    const size_t width = static_cast<size_t>(grey.width);
    uint8_t* out = grey.tone.data() + y * width;
    if (channels == 1) {
      std::memcpy(out, row, width);
      return;
    }
    for (size_t x = 0; x < width; ++x, row += 3) out[x] = Luminance(row[0], row[1], row[2]);
  }

  Source source_;
  bool colour_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  int channels_ = 0;
  bool interlaced_ = false;
  std::vector<uint8_t> row_, whole_;
  std::vector<png_bytep> rows_;
};

}  // namespace

std::optional<GreyPicture> DecodePngGrey(const std::vector<uint8_t>& bytes,
                                         const PictureLimits& limits, const RowDone& done) {
  PngReader reader(bytes, /*colour=*/false);
  return DecodeWith(reader, limits, done);
}

std::optional<Raster> DecodePngColour(const std::vector<uint8_t>& bytes,
                                      const PictureLimits& limits) {
  PngReader reader(bytes, /*colour=*/true);
  return DecodeColourWith(reader, limits);
}

}  // namespace tessaro::import
