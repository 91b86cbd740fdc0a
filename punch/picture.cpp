// Pictures other than the proper two-colour scan: tones mixed from the
// coverage, blur, noise, and the file written by Leptonica (PNG, JPEG,
// TIFF, BMP of any depth) with a chosen resolution or none.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>

#include "base/errors.h"
#include "image/leptonica_support.h"
#include "punch/punch.h"
#include "punch/scene.h"

namespace tessaro::punch {
namespace {

// Levels from 0 (black) to 255 (white) for a pixel wholly card and one wholly ground; pixels in
// between are mixed by coverage.
struct Tones {
  double card;
  double ground;
};

// In the last, default look the card is brighter than the ground; in the other three it is darker.
Tones TonesOf(const PictureLook& look) {
  if (look.backlit) return {30.0, 240.0};
  if (look.whiteGround) return {160.0, 235.0};
  if (look.creamOnWhiteLid) return {226.0, 240.0};
  return {205.0, 45.0};
}

void CheckLook(const PictureLook& look) {
  // The finite test is needed because NaN fails every comparison and would pass the range checks.
  // The upper bound also limits the work in Blur: 50 pixels means a kernel of 301 weights.
  if (!std::isfinite(look.blurPx) || look.blurPx < 0.0 || look.blurPx > 50.0) {
    throw TessaroError("blur must be 0 to 50 pixels");
  }
  if (!std::isfinite(look.noise) || look.noise < 0.0 || look.noise > 255.0) {
    throw TessaroError("noise must be 0 to 255 tone levels");
  }
  // The flags add up as 0 or 1 each; none set is allowed and means the default tones.
  if (look.backlit + look.whiteGround + look.creamOnWhiteLid > 1)
    throw TessaroError("a picture is backlit, has a white ground or a white lid: one of them");
}

// Separable Gaussian blur in place; beyond the edge the nearest pixel repeats.
void Blur(std::vector<float>& tone, int32_t width, int32_t height, double sigma) {
  // Besides saving work, this keeps the kernel formula from dividing by zero.
  if (sigma <= 0.0) return;
  // Weights beyond three sigma are dropped: a sigma of 1.5 gives radius 5 and 11 weights.
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i) {
    const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
    kernel[static_cast<size_t>(i + radius)] = static_cast<float>(w);
    sum += w;
  }
  // Scaling the weights to a sum of 1 makes up for the cut tails, so an even area keeps its tone.
  for (float& w : kernel) w = static_cast<float>(w / sum);

  const auto w = static_cast<size_t>(width);
  // Each row or column is copied here first, because the result overwrites tones that the next
  // pixels still need. The longer side makes it fit both passes.
  std::vector<float> line(std::max(width, height));
  for (int32_t y = 0; y < height; ++y) {
    float* row = tone.data() + static_cast<size_t>(y) * w;
    std::copy(row, row + width, line.begin());
    for (int32_t x = 0; x < width; ++x) {
      float acc = 0.0f;
      for (int i = -radius; i <= radius; ++i) {
        acc += kernel[static_cast<size_t>(i + radius)] *
               line[static_cast<size_t>(std::clamp(x + i, 0, width - 1))];
      }
      row[x] = acc;
    }
  }
  // The second pass works on the rows' result; only both passes together give the round blur.
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y)
      line[static_cast<size_t>(y)] = tone[static_cast<size_t>(y) * w + x];
    for (int32_t y = 0; y < height; ++y) {
      float acc = 0.0f;
      for (int i = -radius; i <= radius; ++i) {
        acc += kernel[static_cast<size_t>(i + radius)] *
               line[static_cast<size_t>(std::clamp(y + i, 0, height - 1))];
      }
      tone[static_cast<size_t>(y) * w + x] = acc;
    }
  }
}

// Normal deviates by Box-Muller from the raw mt19937 output, so that a seed
// gives the same noise with every standard library.
class Gaussian {
 public:
  explicit Gaussian(uint32_t seed) : engine_(seed) {}
  // Each pair of uniform numbers yields two deviates; the second is kept for the next call, so the
  // engine advances on every other call only.
  double Next() {
    if (spare_) {
      spare_ = false;
      return second_;
    }
    // Adding 1 and dividing by 2^32 + 1 keeps u1 above 0, where the logarithm would be infinite.
    // It also limits a deviate to about 6.7 in size. Separate statements for u1 and u2 fix the
    // order of the draws, on which the same noise for the same seed depends.
    const double u1 = (engine_() + 1.0) / 4294967297.0;  // (0, 1)
    const double u2 = engine_() / 4294967296.0;
    const double r = std::sqrt(-2.0 * std::log(u1));
    second_ = r * std::sin(2.0 * std::numbers::pi * u2);
    spare_ = true;
    return r * std::cos(2.0 * std::numbers::pi * u2);
  }

 private:
  std::mt19937 engine_;
  bool spare_ = false;
  double second_ = 0.0;
};

PixPtr MakePix(const CoverageImage& image, const std::vector<uint8_t>& tones,
               const PictureLook& look, bool twoColours) {
  // Two colours take precedence over the colour flag; what is neither two-coloured nor in colour
  // becomes 8-bit grey.
  const int depth = twoColours ? 1 : (look.colour ? 32 : 8);
  PixPtr pix(pixCreate(image.width, image.height, depth));
  if (!pix)
    throw TessaroError("cannot make a picture of " + std::to_string(image.width) + " x " +
                       std::to_string(image.height) + " pixels");
  l_uint32* data = pixGetData(pix.get());
  const l_int32 wpl = pixGetWpl(pix.get());
  for (int32_t y = 0; y < image.height; ++y) {
    // Leptonica pads lines to whole 32-bit words, so picture lines step by wpl while the tones
    // step by the width.
    l_uint32* line = data + static_cast<size_t>(y) * static_cast<size_t>(wpl);
    const uint8_t* t = tones.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    for (int32_t x = 0; x < image.width; ++x) {
      if (depth == 1) {
        // Only black needs writing, as pixCreate clears the picture to 0. In the default look the
        // card (205) comes out white and the ground (45) black.
        if (t[x] < 128) SET_DATA_BIT(line, x);  // Leptonica: bit 1 is black
      } else if (depth == 8) {
        SET_DATA_BYTE(line, x, t[x]);
      } else {
        // Cream where bright, a dark blue where dark.
        const double v = t[x];
        const int r = static_cast<int>(std::lround(v));
        const int g = static_cast<int>(std::lround(v * 0.93));
        // The results need no clamping: tone 255 gives 255, 237, 184 and tone 0 gives 0, 0, 40. A
        // default card at 205 becomes 205, 191, 155.
        const int b = static_cast<int>(std::lround(v * 0.72 + 40.0 * (1.0 - v / 255.0)));
        composeRGBPixel(r, g, b, line + x);
      }
    }
  }
  return pix;
}

// Overwrites the horizontal and vertical pixels per metre, at bytes 38 and 42 of a BMP with the
// usual info header, low byte first. The buffer must already hold that header.
void PatchBmpResolution(std::vector<uint8_t>& bmp, int32_t dpi) {
  // An inch is 0.0254 m, so 300 dpi becomes 11811, stored as 23 2E 00 00 in hexadecimal.
  const auto ppm = static_cast<uint32_t>(std::lround(dpi / 0.0254));
  for (size_t at : {size_t{38}, size_t{42}}) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<uint8_t>(ppm >> (8 * i));
  }
}

// The picture's file bytes in the spec's format, with its resolution.
std::vector<uint8_t> WritePix(PIX* pix, const CoverageImage& image, const PictureSpec& spec,
                              bool twoColours) {
  // A stated 0 is kept as 0 and does not fall back to the image's own resolution.
  const int32_t dpi = spec.fileDpi ? *spec.fileDpi : static_cast<int32_t>(std::lround(image.dpi));
  pixSetResolution(pix, dpi, dpi);
  l_uint8* data = nullptr;
  size_t size = 0;
  // Starts as failed, so a format that no case handles ends in the error below.
  l_ok failed = 1;
  switch (spec.format) {
    case PictureFormat::Png:
      failed = pixWriteMemPng(&data, &size, pix, 0.0f);
      break;
    case PictureFormat::Jpeg:
      failed = pixWriteMemJpeg(&data, &size, pix, spec.jpegQuality, 0);
      break;
    case PictureFormat::Tiff:
      // G4 is a fax compression for 1-bit pictures only; grey and colour need ZIP.
      failed = pixWriteMemTiff(&data, &size, pix, twoColours ? IFF_TIFF_G4 : IFF_TIFF_ZIP);
      break;
    case PictureFormat::Bmp:
      failed = pixWriteMemBmp(&data, &size, pix);
      break;
  }
  if (failed != 0 || data == nullptr) {
    lept_free(data);
    throw TessaroError("the picture could not be encoded");
  }
  // Copied so that Leptonica's buffer can go back through its own lept_free.
  std::vector<uint8_t> bytes(data, data + size);
  lept_free(data);
  return bytes;
}

}  // namespace

SceneLook SceneOfLook(const PictureLook& look) {
  const Tones tones = TonesOf(look);
  SceneLook scene;
  scene.cardTone = tones.card;
  scene.groundTone = tones.ground;
  return scene;
}

// Takes the tones by value because the blur works in place; a caller that no longer needs them can
// move them in. Noise follows the blur, which would otherwise smooth it away.
std::vector<uint8_t> FinishTones(std::vector<float> tone, int32_t width, int32_t height,
                                 const PictureLook& look) {
  CheckLook(look);
  Blur(tone, width, height, look.blurPx);
  Gaussian noise(look.seed);
  std::vector<uint8_t> out(tone.size());
  for (size_t i = 0; i < tone.size(); ++i) {
    const double v = tone[i] + (look.noise > 0.0 ? look.noise * noise.Next() : 0.0);
    // Noise can push a tone out of range, so it is clamped before narrowing to a byte: 260 becomes
    // 255, where a bare cast would wrap to 4.
    out[i] = static_cast<uint8_t>(std::clamp<long>(std::lround(v), 0, 255));
  }
  return out;
}

std::vector<uint8_t> RenderTones(const CoverageImage& image, const PictureLook& look) {
  CheckLook(look);
  const Tones tones = TonesOf(look);
  std::vector<float> tone(image.coverage.size());
  for (size_t i = 0; i < tone.size(); ++i) {
    // Linear from ground to card: in the default look a coverage of 0.25 gives 45 + 160 * 0.25 =
    // 85.
    tone[i] = static_cast<float>(tones.ground + (tones.card - tones.ground) * image.coverage[i]);
  }
  return FinishTones(std::move(tone), image.width, image.height, look);
}

std::vector<uint8_t> EncodePicture(const CoverageImage& image, const PictureSpec& spec) {
  // Later steps index by width and height alone, so the pixel count must match them exactly.
  if (image.width < 1 || image.height < 1 ||
      image.coverage.size() !=
          static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    throw TessaroError("coverage image has no pixels or the wrong number of them");
  }
  if (spec.fileDpi && (*spec.fileDpi < 0 || *spec.fileDpi > 100000)) {
    throw TessaroError("the resolution stated in the file must be 0 to 100000 dpi");
  }
  if (spec.jpegQuality < 1 || spec.jpegQuality > 100)
    throw TessaroError("JPEG quality must be 1 to 100");
  const PictureLook& look = spec.look;
  CheckLook(look);
  // JPEG has no 1-bit form, so it is written in grey even when neither grey nor colour is asked
  // for.
  const bool twoColours = !look.grey && !look.colour && spec.format != PictureFormat::Jpeg;
  const bool plain = !look.backlit && !look.whiteGround && !look.creamOnWhiteLid &&
                     look.blurPx == 0.0 && look.noise == 0.0;
  // With nothing to mix, blur or add, the coverage goes straight to EncodeBmp. Its resolution is
  // overwritten only when the spec states one.
  if (twoColours && plain && spec.format == PictureFormat::Bmp) {
    std::vector<uint8_t> bmp = EncodeBmp(image);
    if (spec.fileDpi) PatchBmpResolution(bmp, *spec.fileDpi);
    return bmp;
  }

  return EncodeTones(image, RenderTones(image, look), spec);
}

// Takes finished tones, row by row, and uses the image only for its size and resolution. The
// ranges of fileDpi and jpegQuality are checked in EncodePicture, so a direct caller must keep to
// them.
std::vector<uint8_t> EncodeTones(const CoverageImage& image, const std::vector<uint8_t>& tones,
                                 const PictureSpec& spec) {
  const PictureLook& look = spec.look;
  if (tones.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    throw TessaroError("the tones do not match the picture's size");
  const bool twoColours = !look.grey && !look.colour && spec.format != PictureFormat::Jpeg;
  const QuietLeptonica quiet;
  PixPtr pix = MakePix(image, tones, look, twoColours);
  return WritePix(pix.get(), image, spec, twoColours);
}

// The three planes are written as they are: the spec's look plays no part, and the picture is
// 32-bit whatever the look says.
std::vector<uint8_t> EncodeRgb(const CoverageImage& image, const std::vector<uint8_t>& red,
                               const std::vector<uint8_t>& green, const std::vector<uint8_t>& blue,
                               const PictureSpec& spec) {
  const size_t n = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (red.size() != n || green.size() != n || blue.size() != n)
    throw TessaroError("the tones do not match the picture's size");
  const QuietLeptonica quiet;
  PixPtr pix(pixCreate(image.width, image.height, 32));
  if (!pix) throw TessaroError("cannot make a colour picture");
  l_uint32* data = pixGetData(pix.get());
  const l_int32 wpl = pixGetWpl(pix.get());
  for (int32_t y = 0; y < image.height; ++y) {
    l_uint32* line = data + static_cast<size_t>(y) * static_cast<size_t>(wpl);
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(image.width);
    for (int32_t x = 0; x < image.width; ++x)
      composeRGBPixel(red[row + x], green[row + x], blue[row + x], line + x);
  }
  return WritePix(pix.get(), image, spec, false);
}

std::optional<PictureFormat> FormatOfName(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  // A slash after the last dot means the dot belongs to a directory, as in "scans.v2/page", which
  // has no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  std::string ext = path.substr(dot + 1);
  // The cast to unsigned char is required: tolower is undefined for negative values, which a plain
  // char may hold.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return PictureFormat::Png;
  if (ext == "jpg" || ext == "jpeg") return PictureFormat::Jpeg;
  if (ext == "tif" || ext == "tiff") return PictureFormat::Tiff;
  if (ext == "bmp") return PictureFormat::Bmp;
  return std::nullopt;
}

}  // namespace tessaro::punch
