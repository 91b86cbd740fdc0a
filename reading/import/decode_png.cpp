// PNG to grey with libpng (direct_decoders.h). libpng reports through
// callbacks that must not return from an error: the failing call comes back
// through setjmp in the one function that made it, and the reader's
// destructor frees libpng's structures on every way out.
#include <png.h>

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
  explicit PngReader(const std::vector<uint8_t>& bytes) : source_{bytes.data(), bytes.size()} {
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
    // As Leptonica keeps it: a palette at its own depth, grey at its own
    // (16 stripped to 8), anything with colour or alpha as 32.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
      grey.depth = bitDepth;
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
    if (colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png_);
    interlaced_ = png_set_interlace_handling(png_) > 1;
    png_read_update_info(png_, info_);
    channels_ = png_get_channels(png_, info_);
    return channels_ == 1 || channels_ == 3;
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
  PngReader reader(bytes);
  return DecodeWith(reader, limits, done);
}

}  // namespace tessaro::import
