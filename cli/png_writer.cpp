#include "cli/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/atomic_file.h"
#include "base/errors.h"

namespace tessaro {

namespace {

// libpng's own error handler prints "libpng error: ..." on standard error;
// the reason is kept instead, for the one line that names the file.
struct PngErrors {
  std::string message;
};

[[noreturn]] void KeepPngError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  if (errors != nullptr) errors->message = message != nullptr ? message : "";
  png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

void WritePng(const Raster& picture, const std::string& path, FILE* file) {
  PngErrors errors;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, &KeepPngError, &IgnorePngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    throw IoError(path, "cannot create PNG writer");
  }
  std::vector<png_byte> row(static_cast<size_t>(std::max(picture.Width(), 1)) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // libpng says only "Write Error" when the file refused the bytes.
    const int err = errno;
    if (errors.message == "Write Error" && err != 0) throw IoError(path, std::strerror(err));
    throw IoError(path, "PNG write failed" + (errors.message.empty() ? "" : ": " + errors.message));
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.Width()),
               static_cast<png_uint_32>(picture.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const auto& pixels = picture.Pixels();
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const Colour c = pixels[static_cast<size_t>(y) * picture.Width() + x];
      row[3 * x] = static_cast<png_byte>(c & 0xFF);
      row[3 * x + 1] = static_cast<png_byte>((c >> 8) & 0xFF);
      row[3 * x + 2] = static_cast<png_byte>((c >> 16) & 0xFF);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace

void SavePng(const Raster& picture, const std::string& path) {
  // Whole or not at all: the drawing is renamed into place when complete.
  WriteFileAtomically(path, [&](FILE* file) { WritePng(picture, path, file); });
}

}  // namespace tessaro
