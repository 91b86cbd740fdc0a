// The decoders: PNG and JPEG decoded with libpng and libjpeg straight to grey
// give what Leptonica gives for the same file (its grey is the reference),
// and every decoder's messages reach the failure of the decode that caused
// them, on its own thread, and never standard error.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "image/leptonica_support.h"
#include "reading/import/import.h"
#include "reading/import/judged_copy.h"
#include "reading/import/opened_picture.h"

namespace tessaro::import {
namespace {

// A PNG of the given colour type, depth and interlacing; samples vary across
// the picture so that every channel and every bit matters. transparent: a
// tRNS chunk (a palette's first entries, or one grey tone); gamma: a gAMA
// chunk stating it.
std::vector<uint8_t> MakePng(int colourType, int bitDepth, bool interlaced, uint32_t w,
                             uint32_t h, uint32_t ppm, bool transparent = false,
                             double gamma = 0.0) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, bitDepth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(size_t{1} << bitDepth);
    for (size_t i = 0; i < palette.size(); ++i)
      palette[i] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                    static_cast<png_byte>(i * 90)};
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_byte alphas[] = {0, 80, 160};
  png_color_16 tone{};
  tone.gray = 29;
  if (transparent) png_set_tRNS(png, info, alphas, 3, &tone);
  if (gamma > 0.0) png_set_gAMA(png, info, gamma);
  if (ppm > 0) png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(rowBytes));
  for (uint32_t y = 0; y < h; ++y)
    for (size_t i = 0; i < rowBytes; ++i)
      rows[y][i] = static_cast<png_byte>((i * 29 + y * 53 + (i % static_cast<size_t>(channels)) * 71) & 0xff);
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A JPEG written by Leptonica from a grey or colour picture of a pattern.
std::vector<uint8_t> MakeJpeg(bool colour, int32_t w, int32_t h, int32_t dpi) {
  PixPtr pix(pixCreate(w, h, colour ? 32 : 8));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const auto v = static_cast<l_uint32>((x * 7 + y * 13) & 0xff);
      if (colour)
        pixSetRGBPixel(pix.get(), x, y, v, (v * 3) & 0xff, 255 - v);
      else
        pixSetPixel(pix.get(), x, y, v);
    }
  }
  pixSetResolution(pix.get(), dpi, dpi);
  l_uint8* data = nullptr;
  size_t size = 0;
  pixWriteMemJpeg(&data, &size, pix.get(), 90, 0);
  std::vector<uint8_t> bytes(data, data + size);
  lept_free(data);
  return bytes;
}

// Leptonica's own decode and grey, the reference.
GreyPicture LeptonicaGrey(const std::vector<uint8_t>& bytes) {
  const QuietLeptonica quiet;
  PixPtr pix(pixReadMem(bytes.data(), bytes.size()));
  if (!pix) return {};
  GreyPicture grey;
  grey.width = pixGetWidth(pix.get());
  grey.height = pixGetHeight(pix.get());
  grey.depth = pixGetDepth(pix.get());
  l_int32 xres = 0, yres = 0;
  pixGetResolution(pix.get(), &xres, &yres);
  grey.fileDpi = xres > 0 && xres == yres ? xres : 0;
  PixPtr eight(pixConvertTo8(pix.get(), 0));
  for (int32_t y = 0; y < grey.height; ++y) {
    for (int32_t x = 0; x < grey.width; ++x) {
      l_uint32 v = 0;
      pixGetPixel(eight.get(), x, y, &v);
      grey.tone.push_back(static_cast<uint8_t>(v));
    }
  }
  return grey;
}

TEST(Decoders, GiveLeptonicasGreyForEveryKindOfPngAndJpeg) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"8-bit grey", MakePng(PNG_COLOR_TYPE_GRAY, 8, false, 67, 41, 11811)},
      {"1-bit grey", MakePng(PNG_COLOR_TYPE_GRAY, 1, false, 67, 41, 11811)},
      {"4-bit grey", MakePng(PNG_COLOR_TYPE_GRAY, 4, false, 67, 41, 0)},
      {"16-bit grey", MakePng(PNG_COLOR_TYPE_GRAY, 16, false, 67, 41, 5906)},
      {"grey and alpha", MakePng(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 67, 41, 11811)},
      {"colour", MakePng(PNG_COLOR_TYPE_RGB, 8, false, 67, 41, 11811)},
      {"16-bit colour", MakePng(PNG_COLOR_TYPE_RGB, 16, false, 67, 41, 11811)},
      {"colour and alpha", MakePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 67, 41, 11811)},
      {"8-bit palette", MakePng(PNG_COLOR_TYPE_PALETTE, 8, false, 67, 41, 11811)},
      {"palette with transparency", MakePng(PNG_COLOR_TYPE_PALETTE, 8, false, 67, 41, 11811, true)},
      {"interlaced grey", MakePng(PNG_COLOR_TYPE_GRAY, 8, true, 67, 41, 11811)},
      {"interlaced colour", MakePng(PNG_COLOR_TYPE_RGB, 8, true, 67, 41, 11811)},
      {"grey JPEG", MakeJpeg(false, 70, 45, 300)},
      {"colour JPEG", MakeJpeg(true, 70, 45, 150)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    const GreyPicture want = LeptonicaGrey(c.bytes);
    ASSERT_GT(want.width, 0);
    const GreyPicture got = DecodeGrey(c.bytes);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.depth, want.depth);
    EXPECT_EQ(got.fileDpi, want.fileDpi);
    EXPECT_TRUE(got.tone == want.tone);
  }
}

// A picture of the given depth written by Leptonica (a palette of its own
// when asked), samples varying across it so that every bit matters.
std::vector<uint8_t> MakeWithLeptonica(int32_t depth, bool palette, l_int32 format) {
  const int32_t w = 67, h = 41;
  PixPtr pix(pixCreate(w, h, depth));
  const l_uint32 top = depth >= 32 ? 0xffffffffu : (1u << depth) - 1;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const auto v = static_cast<l_uint32>(x * 29 + y * 53);
      if (depth == 32)
        pixSetRGBPixel(pix.get(), x, y, v & 0xff, (v * 3) & 0xff, 255 - (v & 0xff));
      else
        pixSetPixel(pix.get(), x, y, (v * 97) & top);
    }
  }
  if (palette) {
    PIXCMAP* colours = pixcmapCreate(depth);
    for (l_int32 i = 0; i < (1 << depth); ++i)
      pixcmapAddColor(colours, (i * 37) & 0xff, (255 - i * 11) & 0xff, (i * 90) & 0xff);
    pixSetColormap(pix.get(), colours);
  }
  l_uint8* data = nullptr;
  size_t size = 0;
  if (pixWriteMem(&data, &size, pix.get(), format) != 0) return {};
  std::vector<uint8_t> bytes(data, data + size);
  lept_free(data);
  return bytes;
}

// Leptonica's own decode in colour (pixRead, then pixConvertTo32, alpha
// left out): the reference for the picture shown.
Raster LeptonicaColour(const std::vector<uint8_t>& bytes) {
  const QuietLeptonica quiet;
  PixPtr pix(pixReadMem(bytes.data(), bytes.size()));
  if (!pix) return {};
  PixPtr colour(pixConvertTo32(pix.get()));
  Raster out(pixGetWidth(colour.get()), pixGetHeight(colour.get()));
  for (int32_t y = 0; y < out.Height(); ++y) {
    for (int32_t x = 0; x < out.Width(); ++x) {
      l_int32 r = 0, g = 0, b = 0;
      pixGetRGBPixel(colour.get(), x, y, &r, &g, &b);
      out.SetPixel(x, y, static_cast<Colour>(r) | static_cast<Colour>(g) << 8 |
                             static_cast<Colour>(b) << 16);
    }
  }
  return out;
}

// The picture shown is the file's own pixels, colour kept: PNG and JPEG
// decoded with libpng and libjpeg straight into the picture give what
// Leptonica gives for the same file, and so do the other formats, taken a
// row at a time from the depth Leptonica decoded them at (or through its
// conversion, for the depths met seldom). A grey PNG with one transparent
// tone is the exception: Leptonica takes it for a wholly transparent
// picture and gives black; shown, it has the tones the reader reads.
TEST(Decoders, PictureShownIsLeptonicasColourForEveryKindOfFile) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool readersGrey = false;  // the reference: the reader's grey, not Leptonica's colour
  };
  const Case cases[] = {
      {"8-bit grey PNG", MakePng(PNG_COLOR_TYPE_GRAY, 8, false, 67, 41, 11811)},
      {"1-bit grey PNG", MakePng(PNG_COLOR_TYPE_GRAY, 1, false, 67, 41, 11811)},
      {"2-bit grey PNG", MakePng(PNG_COLOR_TYPE_GRAY, 2, false, 67, 41, 0)},
      {"16-bit grey PNG", MakePng(PNG_COLOR_TYPE_GRAY, 16, false, 67, 41, 5906)},
      {"grey and alpha PNG", MakePng(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 67, 41, 11811)},
      {"grey PNG with a transparent tone", MakePng(PNG_COLOR_TYPE_GRAY, 8, false, 67, 41, 0, true),
       true},
      {"colour PNG", MakePng(PNG_COLOR_TYPE_RGB, 8, false, 67, 41, 11811)},
      {"16-bit colour PNG", MakePng(PNG_COLOR_TYPE_RGB, 16, false, 67, 41, 11811)},
      {"colour PNG stating a gamma", MakePng(PNG_COLOR_TYPE_RGB, 8, false, 67, 41, 0, false, 0.7)},
      {"colour and alpha PNG", MakePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 67, 41, 11811)},
      {"4-bit palette PNG", MakePng(PNG_COLOR_TYPE_PALETTE, 4, false, 67, 41, 11811)},
      {"palette PNG with transparency", MakePng(PNG_COLOR_TYPE_PALETTE, 8, false, 67, 41, 0, true)},
      {"interlaced grey PNG", MakePng(PNG_COLOR_TYPE_GRAY, 8, true, 67, 41, 11811)},
      {"interlaced colour PNG", MakePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 67, 41, 11811)},
      {"grey JPEG", MakeJpeg(false, 70, 45, 300)},
      {"colour JPEG", MakeJpeg(true, 70, 45, 150)},
      {"1-bit BMP", MakeWithLeptonica(1, false, IFF_BMP)},
      {"4-bit palette BMP", MakeWithLeptonica(4, true, IFF_BMP)},
      {"colour BMP", MakeWithLeptonica(32, false, IFF_BMP)},
      {"1-bit TIFF", MakeWithLeptonica(1, false, IFF_TIFF_G4)},
      {"2-bit grey TIFF", MakeWithLeptonica(2, false, IFF_TIFF)},
      {"8-bit grey TIFF", MakeWithLeptonica(8, false, IFF_TIFF_LZW)},
      {"8-bit palette TIFF", MakeWithLeptonica(8, true, IFF_TIFF_LZW)},
      {"16-bit grey TIFF", MakeWithLeptonica(16, false, IFF_TIFF)},
      {"colour TIFF", MakeWithLeptonica(32, false, IFF_TIFF_ZIP)},
      {"grey PNM", MakeWithLeptonica(8, false, IFF_PNM)},
  };
  const std::string file = ::testing::TempDir() + "shown-picture";
  const auto write = [&file](const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    Raster want = LeptonicaColour(c.bytes);
    if (c.readersGrey) {
      const GreyPicture grey = DecodeGrey(c.bytes);
      want = Raster(grey.width, grey.height);
      for (int32_t y = 0; y < grey.height; ++y)
        for (int32_t x = 0; x < grey.width; ++x)
          want.SetPixel(x, y, grey.tone[static_cast<size_t>(y * grey.width + x)] * 0x010101u);
    }
    ASSERT_GT(want.Width(), 0);
    write(c.bytes);
    const Raster got = DecodeOpenedPicture(file);
    ASSERT_EQ(got.Width(), want.Width());
    ASSERT_EQ(got.Height(), want.Height());
    size_t wrong = 0;
    for (size_t i = 0; i < got.Pixels().size(); ++i) wrong += got.Pixels()[i] != want.Pixels()[i];
    EXPECT_EQ(wrong, 0u);
  }
  // A damaged PNG or JPEG, and a picture over the limits, are refused
  // before a picture is made.
  std::vector<uint8_t> cut = MakePng(PNG_COLOR_TYPE_RGB, 8, false, 200, 100, 0);
  cut.resize(cut.size() / 2);
  std::vector<uint8_t> badJpeg = MakeJpeg(true, 64, 64, 0);
  badJpeg.resize(200);
  for (const std::vector<uint8_t>* bytes : {&cut, &badJpeg}) {
    write(*bytes);
    EXPECT_THROW(DecodeOpenedPicture(file), TessaroError);
  }
  PictureLimits small;
  small.maxPixels = 1000;
  for (const Case* c : {&cases[6], &cases[15]}) {  // colour PNG, colour JPEG
    write(c->bytes);
    EXPECT_THROW(DecodeOpenedPicture(file, small), LimitError) << c->what;
  }
}

// The judged copy the import takes from the decoder's rows as they come must
// be the one made from the whole decoded picture: reduced (blocks of 3 with
// rows and columns left over), copied (factor 1), rows given one by one or
// after the interlaced passes, grey or colour, its histogram counted tone by
// tone or in pairs (a large picture, rows of an odd width); a decoder
// without rows (TIFF, BMP) gives none.
TEST(Decoders, JudgedCopyFromTheRowsIsTheWholePicturesCopy) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"grey PNG", MakePng(PNG_COLOR_TYPE_GRAY, 8, false, 2503, 1301, 11811)},
      {"colour PNG", MakePng(PNG_COLOR_TYPE_RGB, 8, false, 1301, 2503, 11811)},
      {"interlaced PNG", MakePng(PNG_COLOR_TYPE_GRAY, 8, true, 2503, 1301, 11811)},
      {"small PNG", MakePng(PNG_COLOR_TYPE_GRAY, 8, false, 67, 41, 11811)},
      {"grey JPEG, tones counted in pairs", MakeJpeg(false, 2503, 1701, 300)},
      {"colour JPEG", MakeJpeg(true, 1301, 2503, 150)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<JudgedCopy> judged;
    const GreyPicture grey = DecodeGrey(c.bytes, 0, {}, judged);
    ASSERT_TRUE(judged.has_value());
    const JudgedCopy want = MakeJudgedCopy(grey);
    EXPECT_EQ(judged->factor, want.factor);
    EXPECT_EQ(judged->picture.width, want.picture.width);
    EXPECT_EQ(judged->picture.height, want.picture.height);
    EXPECT_TRUE(judged->picture.tone == want.picture.tone);
    EXPECT_TRUE(judged->histogram == want.histogram);
    EXPECT_TRUE(want.histogram == GreyHistogram(grey));
  }
  const QuietLeptonica quiet;
  PixPtr pix(pixCreate(40, 30, 8));
  l_uint8* data = nullptr;
  size_t size = 0;
  ASSERT_EQ(pixWriteMemTiff(&data, &size, pix.get(), IFF_TIFF_LZW), 0);
  const std::vector<uint8_t> tiff(data, data + size);
  lept_free(data);
  std::optional<JudgedCopy> judged;
  EXPECT_EQ(DecodeGrey(tiff, 0, {}, judged).width, 40);
  EXPECT_FALSE(judged.has_value());
}

// Damaged files of three decoders, decoded over and over on two threads at
// once: each failure carries its own decoder's words and no other's, and
// nothing reaches standard error.
TEST(Decoders, MessagesStayWithTheirOwnDecodeOnEveryThread) {
  const std::vector<uint8_t> png = MakePng(PNG_COLOR_TYPE_GRAY, 8, false, 200, 100, 0);
  const std::vector<uint8_t> cutPng(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> badJpeg = MakeJpeg(false, 64, 64, 0);
  badJpeg.resize(200);  // the header, then nothing
  std::vector<uint8_t> badPng = png;
  badPng[16] ^= 0x55;  // the header's checksum no longer fits
  struct Case {
    const std::vector<uint8_t>* bytes;
    const char* own;
    const char* other;
  };
  const Case cases[] = {{&cutPng, "libpng error", "JPEG"},
                        {&badPng, "libpng error: IHDR: CRC error", "JPEG"},
                        {&badJpeg, "JPEG", "libpng"}};
  const std::string cannot = "cannot decode the picture (BMP, PNG, TIFF, JPEG or PNM expected): ";
  ::testing::internal::CaptureStderr();
  std::vector<std::string> problems[2];
  auto work = [&](int thread) {
    for (int round = 0; round < 40; ++round) {
      const Case& c = cases[static_cast<size_t>(round + thread) % std::size(cases)];
      try {
        (void)DecodeGrey(*c.bytes);
        problems[thread].push_back(std::string(c.own) + ": decoded");
      } catch (const TessaroError& e) {
        const std::string message = e.what();
        const std::string words = message.substr(std::min(message.size(), cannot.size()));
        if (message.rfind(cannot, 0) != 0 || words.find(c.own) == std::string::npos ||
            words.find(c.other) != std::string::npos)
          problems[thread].push_back(message);
      }
    }
  };
  std::thread other(work, 1);
  work(0);
  other.join();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  for (const auto& list : problems)
    for (const std::string& p : list) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace tessaro::import
