// The import: turns a picture as scanners give it (BMP of any depth, PNG,
// TIFF including 1-bit Group 4, JPEG, PNM; grey or colour; cards light on a
// dark ground or dark on a light one) into the two-colour picture that the
// reader takes (image/bitmap.h: cards white and holes black) and the
// resolution of its scan, which Scan::LoadBitmap holds as if loaded from the
// proper scan file of it.
//
// The steps, each a function below:
//  1. decode with Leptonica and convert to 8-bit grey (DecodeGrey);
//  2. threshold: Otsu's on the grey histogram unless one is given; tones
//     above the threshold are light (Binarize);
//  3. polarity: the ground is what covers most of the picture's outermost
//     ring of pixels; a light ground is inverted, so that the ground is black
//     and cards are white;
//  4. resolution (ChooseResolution): --dpi when given; else the file's own
//     when it states one and the largest white region then has a card's area
//     within 10 percent; else estimated from that region's area;
//  5. the bitmap (BitmapOf); a file is written from it (EncodeScan).
// Pixel coordinates: x right, y down, row 0 at the top. Resolutions are in
// pixels per millimetre unless named dpi.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/limits.h"
#include "image/scan.h"
#include "shape/card_geometry.h"

namespace tessaro::import {

// Area of the card model, 187 x 83 mm less its cut corner, in mm^2.
inline constexpr double kCardAreaMm2 = card::kCardAreaMm2;
// How far the largest white region's area may lie from kCardAreaMm2, as a
// fraction, for the file's resolution to be believed.
inline constexpr double kCardAreaTolerance = 0.10;
inline constexpr double kMmPerInch = card::kMmPerInch;
// A resolution beyond this many dpi (in a file or from --dpi) is not used.
inline constexpr double kMaxDpi = 100000.0;
// The least --dpi: a scan's header states whole pixels per metre, and below
// 1 pixel per metre (0.0254 dpi) it would state 0.
inline constexpr double kMinDpi = 0.0254;

enum class ResolutionSource { File, Estimated, Option, None };

// "file", "estimated", "--dpi", "none".
const char* SourceName(ResolutionSource source);

// Auto: the border's vote, and the cards' when it is close or finds none;
// AsIs: light stays white; Invert: dark becomes white.
enum class Polarity { Auto, AsIs, Invert };

// "auto", "as-is", "invert".
const char* PolarityName(Polarity polarity);

struct ImportOptions {
  std::optional<int32_t> threshold;  // 0..255: tones above it are light
  std::optional<double> dpi;         // the resolution to use, dots per inch
  Polarity polarity = Polarity::Auto;
  int32_t page = 0;  // of a multi-page TIFF, from 0
};

// 8-bit grey picture, one byte per pixel, row 0 at the top.
struct GreyPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> tone;
  std::string format;   // "BMP", "PNG", "JPEG", "TIFF", "PNM", ...
  int32_t depth = 0;    // bits per pixel as decoded
  int32_t fileDpi = 0;  // resolution the file states, 0 when none or not square
};

// Two-colour picture, one byte per pixel: 1 white, 0 black; row 0 at the top.
struct BinaryPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> white;
};

// What the import did, for the reader's report.
struct ImportReport {
  std::string format;
  int32_t depth = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t threshold = 0;
  bool thresholdGiven = false;  // from options, not Otsu
  bool inverted = false;
  int32_t fileDpi = 0;      // as stated in the file (0: none)
  double regionArea = 0.0;  // inside the outer outline of the largest white region, pixels
  double resolution = 0.0;  // pixels per millimetre written into the scan
  ResolutionSource source = ResolutionSource::None;
  // The card-seeking binarization (card_seeking.h): the candidate that won
  // (otsu, --threshold, otsu-low, otsu-high, ground, adaptive) and why, where
  // the polarity came from (border, cards, ground, --polarity), and whether
  // a white region has a card's shape.
  std::string candidate = "otsu";
  std::string candidateReason;
  std::string polaritySource = "border";
  bool cardShaped = false;
  // A card photographed at a slant, resampled straight (perspective.h): the
  // scan is then the straight picture, straightWidth x straightHeight.
  bool straightened = false;
  double skew = 0.0;  // opposite edges' relative difference
  int32_t straightWidth = 0, straightHeight = 0;
  int32_t page = 1;   // from 1
  int32_t pages = 1;  // in the file
  struct Candidate {
    std::string name;
    int32_t threshold = 0;
    bool inverted = false;
    int32_t cards = 0;
  };
  std::vector<Candidate> candidates;
};

struct ImportedPicture {
  Bitmap pixels;  // the two-colour picture, report.resolution its resolution
  ImportReport report;
  // The resolution as a scan's header states it (rounded there).
  double PixelsPerMetre() const { return report.resolution * 1000.0; }
};

// --- The steps ---

// The pages a picture holds: those of a TIFF (counted in its directory
// chain, at most `limit`), 1 for any other picture.
inline constexpr int32_t kMaxPages = 10000;
int32_t PageCount(const std::vector<uint8_t>& fileBytes, int32_t limit = kMaxPages);

// One page of a TIFF: where its directory lies in the file and the size it
// states (0 when it states none).
struct TiffPage {
  uint64_t offset = 0;
  int64_t width = 0, height = 0;
};

// A TIFF's directory chain, walked once from the header: its pages (at most
// `limit`), whether the chain goes on beyond them, and whether it points past
// the end of the bytes (a file cut short). No page for bytes that are no
// TIFF (nor for a BigTIFF, which the decoder reads as one picture); a chain
// that loops ends where it closes.
struct TiffPageChain {
  std::vector<TiffPage> pages;
  bool more = false;
  bool cut = false;
};
TiffPageChain WalkTiffPages(const std::vector<uint8_t>& fileBytes, int32_t limit = kMaxPages);

// TessaroError when the bytes are no picture Leptonica can decode (with the
// decoder's own words, which never reach standard error), LimitError when
// the header declares a picture over the limits (checked before decoding).
// page: from 0, of a TIFF; 0 for any other picture.
GreyPicture DecodeGrey(const std::vector<uint8_t>& fileBytes, int32_t page = 0,
                       const PictureLimits& limits = {});

// One page of a TIFF whose chain was walked (WalkTiffPages), decoded from its
// own directory: the chain before it is not walked again. Its size is checked
// against the limits from that directory before anything is decoded.
GreyPicture DecodeTiffPage(const std::vector<uint8_t>& fileBytes, const TiffPage& page,
                           const PictureLimits& limits = {});

std::array<int64_t, 256> GreyHistogram(const GreyPicture& picture);

// A histogram of tones counted a stretch at a time (GreyHistogram's, of a
// picture given row by row).
class ToneCounter {
 public:
  void Add(const uint8_t* tones, size_t count);
  std::array<int64_t, 256> Histogram() const;

 private:
  std::array<std::array<int64_t, 256>, 4> counts_{};
};

// Otsu's threshold: the tone t that maximises the variance between the
// classes [0, t] and [t + 1, 255]. Where several tones give the same
// maximum (an empty stretch of the histogram between two peaks), the middle
// one. A histogram with one tone or none gives 127.
int32_t OtsuThreshold(const std::array<int64_t, 256>& histogram);

// White where the tone is above the threshold (below or at it when invert).
BinaryPicture Binarize(const GreyPicture& picture, int32_t threshold, bool invert);

// Calls visit(x, y) once for every pixel of the outermost ring of a
// width x height picture (none when it has no pixels).
template <typename Visit>
void ForEachRingPixel(int32_t width, int32_t height, Visit visit) {
  if (width < 1 || height < 1) return;
  for (int32_t x = 0; x < width; ++x) {
    visit(x, 0);
    if (height > 1) visit(x, height - 1);
  }
  for (int32_t y = 1; y < height - 1; ++y) {
    visit(0, y);
    if (width > 1) visit(width - 1, y);
  }
}

// More than half of the outermost ring of pixels is white.
bool BorderMostlyWhite(const BinaryPicture& picture);

// The area inside the outer outline of the largest white region (its holes
// and anything in them included), in pixels: the largest positive signed
// area of the outlines the reader's own contour trace finds. 0 when there is
// no white pixel, or when the picture is over the trace budget (noise).
double LargestOutlineArea(const BinaryPicture& picture);
double LargestOutlineArea(const Bitmap& picture);

struct ResolutionChoice {
  double resolution = 0.0;  // pixels per millimetre
  ResolutionSource source = ResolutionSource::None;
};

// fileDpi 0: none stated. regionArea 0: no white region; the file's
// resolution is then taken as it is (none when it states none).
ResolutionChoice ChooseResolution(double regionArea, int32_t fileDpi,
                                  std::optional<double> dpiOption);

// TessaroError when the picture has no pixels or the wrong number of them,
// or when it or the resolution does not fit a scan's header.
void CheckFitsScan(const BinaryPicture& picture, double resolution);
void CheckFitsScan(const Bitmap& picture, double resolution);

// The bitmap of the picture (mirrored left-right when asked). TessaroError
// when the picture has no pixels or the wrong number of them.
Bitmap BitmapOf(const BinaryPicture& picture, bool mirrored = false);

// The proper 1-bit BMP file of the picture (mirrored left-right when asked),
// its resolution round(resolution * 1000) pixels per metre. TessaroError when
// the picture or resolution does not fit a scan's header.
std::vector<uint8_t> EncodeScan(const BinaryPicture& picture, double resolution,
                                bool mirrored = false);

// The picture of a proper scan, and back.
BinaryPicture PictureOfScan(const Scan& scan);
// The picture of a bitmap (black bits 0, white 1), of any size.
BinaryPicture PictureOfBitmap(const Bitmap& pixels);

// The scan file of a proper scan mirrored left-right (a card's front as its
// back), with the scan's resolution; TessaroError when it is not proper.
// The file a scan was read from, when written as EncodeScan writes it
// (image/scan_writer.h), keeps its headers byte for byte.
std::vector<uint8_t> MirrorScan(const Scan& scan);

// Whether the bytes are already a proper two-colour scan (the headers
// checked silently, the pixels not decoded).
bool IsProperScan(const std::vector<uint8_t>& bytes);

// --- The whole import ---

// TessaroError when the bytes cannot be decoded or options are out of range
// (threshold 0..255, dpi kMinDpi to kMaxDpi), LimitError when the picture is
// over the limits (checked from its header before decoding).
ImportedPicture ImportPicture(const std::vector<uint8_t>& fileBytes, const ImportOptions& options,
                              const PictureLimits& limits = {});

// The same from a picture already decoded: page options.page of `pages`.
ImportedPicture ImportGrey(GreyPicture grey, const ImportOptions& options, int32_t pages = 1);

}  // namespace tessaro::import
