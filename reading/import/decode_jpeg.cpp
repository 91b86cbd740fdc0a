// JPEG to grey, or to colour for showing, with libjpeg (direct_decoders.h).
// libjpeg's error exit must not return: it comes back through setjmp in the
// one function that made the failing call, and the reader's destructor frees
// the decompressor on every way out. Warnings (a damaged stream, data cut
// short) are reported and the picture is kept, as far as it could be decoded.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <string>

#include "reading/import/decoder_messages.h"
#include "reading/import/direct_decoders.h"

namespace tessaro::import {
namespace {

struct ErrorManager {
  jpeg_error_mgr standard;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
};

void OnMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  DecoderMessages::Report(text);
}

[[noreturn]] void OnErrorExit(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

class JpegReader {
 public:
  // colour: the rows as Raster pixels (ReadColourRows), else as grey.
  JpegReader(const std::vector<uint8_t>& bytes, bool colour) : bytes_(bytes), colour_(colour) {
    info_.err = jpeg_std_error(&errors_.standard);
    errors_.standard.output_message = &OnMessage;
    errors_.standard.error_exit = &OnErrorExit;
  }
  ~JpegReader() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  bool ReadHeader(GreyPicture& grey) {
    if (setjmp(errors_.jump)) return false;
    jpeg_create_decompress(&info_);
    created_ = true;
    jpeg_mem_src(&info_, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
    jpeg_read_header(&info_, TRUE);
    grey.width = static_cast<int32_t>(info_.image_width);
    grey.height = static_cast<int32_t>(info_.image_height);
    const int components = info_.num_components;
    inks_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    if (colour_) {
      // Four bytes a pixel in the Raster's own order (the fourth is cleared
      // after), grey as grey colours: libjpeg writes the rows straight into
      // the Raster's memory.
      if (inks_) return false;
      info_.out_color_space =
          std::endian::native == std::endian::little ? JCS_EXT_RGBX : JCS_EXT_XBGR;
    } else if (components == 1) {
      info_.out_color_space = JCS_GRAYSCALE;
    } else if (inks_) {
      info_.out_color_space = JCS_CMYK;
    } else {
      info_.out_color_space = JCS_RGB;
    }
    grey.depth = components == 1 ? 8 : 32;
    int32_t xDpi = 0, yDpi = 0;
    if (info_.density_unit == 1) {
      xDpi = info_.X_density;
      yDpi = info_.Y_density;
    } else if (info_.density_unit == 2) {  // per centimetre
      xDpi = static_cast<int32_t>(static_cast<float>(info_.X_density) * 2.54 + 0.5);
      yDpi = static_cast<int32_t>(static_cast<float>(info_.Y_density) * 2.54 + 0.5);
    }
    grey.fileDpi = (xDpi > 0 && xDpi == yDpi && xDpi <= kMaxDpi) ? xDpi : 0;
    return true;
  }

  bool ReadRows(GreyPicture& grey, const RowDone& done) {
    if (setjmp(errors_.jump)) return false;
    jpeg_start_decompress(&info_);
    const size_t width = static_cast<size_t>(grey.width);
    const int channels = info_.output_components;
    if (info_.output_width != info_.image_width || (channels != 1 && channels != 3 && channels != 4))
      return false;
    row_.resize(width * static_cast<size_t>(channels));
    while (info_.output_scanline < info_.output_height) {
      const size_t y = info_.output_scanline;
      uint8_t* out = grey.tone.data() + y * width;
      JSAMPROW target = channels == 1 ? out : row_.data();
      if (jpeg_read_scanlines(&info_, &target, 1) != 1) return false;
      const uint8_t* p = row_.data();
      if (channels == 3) {
        for (size_t x = 0; x < width; ++x, p += 3) out[x] = Luminance(p[0], p[1], p[2]);
      } else if (channels == 4) {
        // Adobe's inverted CMYK: the stored values are 255 less the inks,
        // and the fourth is the white left over once the black is laid.
        for (size_t x = 0; x < width; ++x, p += 4) {
          const auto ink = [&](int i) { return std::max(0, p[3] - (255 - p[i])); };
          out[x] = Luminance(static_cast<uint8_t>(ink(0)), static_cast<uint8_t>(ink(1)),
                             static_cast<uint8_t>(ink(2)));
        }
      }
      if (done) done(grey, y);
    }
    jpeg_finish_decompress(&info_);
    return true;
  }

  // The rows into picture (sized already); false on failure.
  bool ReadColourRows(Raster& picture) {
    if (setjmp(errors_.jump)) return false;
    jpeg_start_decompress(&info_);
    if (info_.output_width != static_cast<JDIMENSION>(picture.Width()) ||
        info_.output_height != static_cast<JDIMENSION>(picture.Height()) ||
        info_.output_components != 4)
      return false;
    const size_t width = static_cast<size_t>(picture.Width());
    while (info_.output_scanline < info_.output_height) {
      Colour* row = picture.Row(static_cast<int32_t>(info_.output_scanline));
      JSAMPROW target = reinterpret_cast<JSAMPROW>(row);
      if (jpeg_read_scanlines(&info_, &target, 1) != 1) return false;
      for (size_t x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;
    }
    jpeg_finish_decompress(&info_);
    return true;
  }

  bool Inks() const { return inks_; }

 private:
  const std::vector<uint8_t>& bytes_;
  bool colour_;
  bool inks_ = false;
  jpeg_decompress_struct info_{};
  ErrorManager errors_{};
  bool created_ = false;
  std::vector<uint8_t> row_;
};

}  // namespace

std::optional<GreyPicture> DecodeJpegGrey(const std::vector<uint8_t>& bytes,
                                          const PictureLimits& limits, const RowDone& done) {
  JpegReader reader(bytes, /*colour=*/false);
  return DecodeWith(reader, limits, done);
}

std::optional<Raster> DecodeJpegColour(const std::vector<uint8_t>& bytes,
                                       const PictureLimits& limits, bool& inks) {
  JpegReader reader(bytes, /*colour=*/true);
  std::optional<Raster> picture = DecodeColourWith(reader, limits);
  inks = reader.Inks();
  return picture;
}

}  // namespace tessaro::import
