// Scenes (see scene.h): tones of cards in their settings, the camera over
// the page, and multi-page TIFF files.
#include "punch/scene.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/errors.h"
#include "image/leptonica_support.h"
#include "punch/card_geometry.h"

namespace tessaro::punch {

// A pixel is built in a fixed order: card and ground mixed by coverage, then hole, light, covering
// object and frame. The object hides what lies under it but is lit like the rest, while the frame
// comes last and keeps its tone unlit.
std::vector<float> SceneTones(const CoverageImage& image, const SceneLook& scene,
                              const CoverageImage* outline) {
  const double ppmm = image.dpi / kMmPerInch;
  const int32_t w = image.width, h = image.height;
  const bool holeTone = scene.holeTone >= 0.0;
  // Only the number of pixels is compared, so the caller must see to it that the outline shows the
  // same page in the same view.
  if (holeTone && (outline == nullptr || outline->coverage.size() != image.coverage.size()))
    throw TessaroError("a hole's own tone needs the outline render of the same page");
  std::vector<float> tone(image.coverage.size());
  for (int32_t y = 0; y < h; ++y) {
    const double ymm = (y + 0.5) / ppmm;
    // Decided for a whole row at its pixel centres: at 150 dpi these lie at 0.08, 0.25, 0.42 and
    // 0.59 mm, so a 0.5 mm line at the top takes the first three rows.
    const bool ruled =
        scene.rulingTone >= 0.0 && std::fmod(ymm, scene.rulingPitchMm) < scene.rulingWidthMm;
    const double lightDown = scene.lightTop + (1.0 - scene.lightTop) * (y + 0.5) / h;
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const double xmm = (x + 0.5) / ppmm;
      double ground = scene.groundTone;
      if (scene.boxMarginMm > 0.0) {
        const double widthMm = w / ppmm, heightMm = h / ppmm;
        const bool inBox = xmm >= scene.boxMarginMm && xmm <= widthMm - scene.boxMarginMm &&
                           ymm >= scene.boxMarginMm && ymm <= heightMm - scene.boxMarginMm;
        if (!inBox) ground = scene.outsideTone;
      }
      const double card = ruled ? scene.rulingTone : scene.cardTone;
      const double c = image.coverage[i];
      double t = ground + (card - ground) * c;
      if (holeTone) {
        // The part of the pixel inside the outline but not card is hole.
        const double hole = std::max(0.0, static_cast<double>(outline->coverage[i]) - c);
        // The mix above took the hole for ground; this swaps that share. With ground 240, card
        // 226, hole 232 and half coverage, 233 - 4 gives 229, midway between card and hole. A
        // white speck on the ground has more coverage than the outline, and the clamp at 0 keeps
        // it out.
        t += (scene.holeTone - ground) * hole;
      }
      const double light = scene.lightLeft + (1.0 - scene.lightLeft) * (x + 0.5) / w;
      t *= light * lightDown;
      // The upper bounds are exclusive, so the default rectangle of zeros covers nothing.
      if (xmm >= scene.coverX0Mm && xmm < scene.coverX1Mm && ymm >= scene.coverY0Mm &&
          ymm < scene.coverY1Mm)
        t = scene.coverTone * light * lightDown;
      if (x < scene.framePx || y < scene.framePx || x >= w - scene.framePx ||
          y >= h - scene.framePx)
        t = scene.frameTone;
      tone[i] = static_cast<float>(t);
    }
  }
  return tone;
}

PageSpec UnpunchedPage(const PageSpec& page) {
  PageSpec blank = page;
  blank.dust.count = 0;
  for (CardSpec& card : blank.cards) {
    card.text.clear();
    // Explicit punches take the place of the text's codes, so clearing the text alone would leave
    // such a card punched.
    card.columns.clear();
    card.print = PrintSpec{};
  }
  return blank;
}

std::vector<uint8_t> EncodeScene(const CoverageImage& image, const SceneLook& scene,
                                 const PictureSpec& spec, const CoverageImage* outline) {
  PictureSpec plain = spec;
  plain.look.backlit = plain.look.whiteGround = plain.look.creamOnWhiteLid = false;
  // With neither grey nor colour set, the look would mean a two-colour picture and the scene's
  // tones would be lost.
  if (!plain.look.colour) plain.look.grey = true;
  std::vector<float> tones = SceneTones(image, scene, outline);
  if (plain.look.colour && scene.cardYellow > 0.0) {
    // Red carries the tone; green and blue lose some of it where there is
    // card material, the same noise in all three.
    std::vector<float> green(tones), blue(tones);
    // A tone of 200 on full card with cardYellow 0.4 gives green 188 and blue 120; in a hole the
    // coverage is 0 and the colour stays neutral.
    for (size_t i = 0; i < tones.size(); ++i) {
      const double c = image.coverage[i];
      green[i] = static_cast<float>(tones[i] * (1.0 - 0.15 * scene.cardYellow * c));
      blue[i] = static_cast<float>(tones[i] * (1.0 - scene.cardYellow * c));
    }
    // The seed is the same for each plane, so the noise moves the three together and adds no
    // coloured speckle.
    const auto finish = [&](std::vector<float> plane) {
      return FinishTones(std::move(plane), image.width, image.height, plain.look);
    };
    return EncodeRgb(image, finish(std::move(tones)), finish(std::move(green)),
                     finish(std::move(blue)), plain);
  }
  return EncodeTones(image, FinishTones(std::move(tones), image.width, image.height, plain.look),
                     plain);
}

// Works backwards: for each sample of the photo it finds the page point seen there and looks it up
// in the flat render. That render has four times the photo's pixels, so RenderCoverage's size
// limit is reached at a quarter of the usual pixel count.
CoverageImage PhotographPage(const PageSpec& page, const Camera& camera) {
  if (!(camera.distanceMm > 0.0)) throw TessaroError("the camera must be in front of the page");
  PageSpec fine = page;
  fine.dpi = 2.0 * page.dpi;
  const CoverageImage flat = RenderCoverage(fine);
  CoverageImage photo;
  photo.dpi = page.dpi;
  photo.width = flat.width / 2;
  photo.height = flat.height / 2;
  photo.coverage.assign(static_cast<size_t>(photo.width) * photo.height, 0.0f);

  const double tx = camera.tiltXDeg * std::numbers::pi / 180.0;
  const double ty = camera.tiltYDeg * std::numbers::pi / 180.0;
  // R = Ry(ty) Rx(tx); only the columns that a point of the page (z = 0)
  // meets are needed.
  const double r11 = std::cos(ty), r12 = std::sin(ty) * std::sin(tx);
  const double r21 = 0.0, r22 = std::cos(tx);
  const double r31 = -std::sin(ty), r32 = std::cos(ty) * std::sin(tx);
  const double d = camera.distanceMm;
  const double ppmm = page.dpi / kMmPerInch, finePpmm = fine.dpi / kMmPerInch;
  constexpr int kSamples = 3;  // per pixel side
  for (int32_t y = 0; y < photo.height; ++y) {
    for (int32_t x = 0; x < photo.width; ++x) {
      int covered = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          // The photo point in mm from its centre, seen at distance d.
          const double u = (x + (i + 0.5) / kSamples - photo.width / 2.0) / ppmm;
          const double v = (y + (j + 0.5) / kSamples - photo.height / 2.0) / ppmm;
          // u (r31 X + r32 Y + d) = d (r11 X + r12 Y), the same for v.
          const double a11 = u * r31 - d * r11, a12 = u * r32 - d * r12;
          const double a21 = v * r31 - d * r21, a22 = v * r32 - d * r22;
          const double det = a11 * a22 - a12 * a21;
          // A line of sight parallel to the page meets no single point of it; the sample counts as
          // ground.
          if (std::abs(det) < 1e-12) continue;
          const double X = (-u * d * a22 + v * d * a12) / det;
          const double Y = (-v * d * a11 + u * d * a21) / det;
          // A plain cast would turn -0.3 into 0 and pull points just off the page onto its edge;
          // floor gives -1, which the next test rejects.
          const auto fx = static_cast<int64_t>(std::floor((X + page.widthMm / 2.0) * finePpmm));
          const auto fy = static_cast<int64_t>(std::floor((Y + page.heightMm / 2.0) * finePpmm));
          if (fx < 0 || fy < 0 || fx >= flat.width || fy >= flat.height) continue;
          // Each sample counts wholly or not at all, so soft edges come from the nine samples
          // alone: 6 covered give 0.67.
          if (flat.coverage[static_cast<size_t>(fy) * flat.width + fx] >= 0.5f) ++covered;
        }
      }
      photo.coverage[static_cast<size_t>(y) * photo.width + x] =
          static_cast<float>(covered) / (kSamples * kSamples);
    }
  }
  return photo;
}

void WriteMultipageTiff(const std::string& path, const std::vector<CoverageImage>& pages,
                        const PictureSpec& spec) {
  const QuietLeptonica quiet;
  PictureSpec tiff = spec;
  tiff.format = PictureFormat::Tiff;
  // Group 4 takes one bit per pixel only, so this test must agree with EncodePicture's own choice
  // of two colours.
  const bool twoColours = !spec.look.grey && !spec.look.colour;
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::vector<uint8_t> bytes = EncodePicture(pages[p], tiff);
    PixPtr pix(pixReadMemTiff(bytes.data(), bytes.size(), 0));
    // The first page replaces the file and later ones are appended, so a failure midway leaves the
    // earlier pages in it.
    if (!pix || pixWriteTiff(path.c_str(), pix.get(), twoColours ? IFF_TIFF_G4 : IFF_TIFF_ZIP,
                             p == 0 ? "w" : "a") != 0)
      throw TessaroError("cannot write page " + std::to_string(p + 1) + " of " + path);
  }
}

void WriteGreyTiffPages(const std::string& path, const CoverageImage& image,
                        const std::vector<uint8_t>& tones, int32_t count) {
  if (tones.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    throw TessaroError("the tones do not fit the picture");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) throw TessaroError("cannot write " + path);
  bool ok = true;
  const auto dpi = static_cast<float>(image.dpi);
  for (int32_t p = 0; ok && p < count; ++p) {
    // TIFFWriteDirectory starts a fresh directory with default fields, so the tags must be set
    // again for each page.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(image.height));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
    for (int32_t y = 0; ok && y < image.height; ++y) {
      auto* row = const_cast<uint8_t*>(tones.data() + static_cast<size_t>(y) * image.width);
      ok = TIFFWriteScanline(tif, row, static_cast<uint32_t>(y), 0) == 1;
    }
    ok = ok && TIFFWriteDirectory(tif) == 1;
  }
  // Closed before the throw, so that the handle is released on failure too.
  TIFFClose(tif);
  if (!ok) throw TessaroError("cannot write " + path);
}

}  // namespace tessaro::punch
