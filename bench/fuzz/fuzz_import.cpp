// libFuzzer target: the import on arbitrary bytes, as tessaro-read meets a
// file that is not a proper scan: the header check against the limits,
// decoding, threshold, polarity, the resolution's trace, and the trace of the
// scan that comes out (with its budget); every page of a multi-page TIFF (the
// first kFuzzPages) as the reader reads them: its directory chain walked
// once, each later page decoded from its own directory. Built by bench/fuzz.sh, not by
// CMake. The pixel limit is kept small (kFuzzMaxPixels) so that every input
// the limits let through decodes in little memory; run with -rss_limit_mb.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "base/trace.h"
#include "base/errors.h"
#include "image/piece_store.h"
#include "image/scan.h"
#include "reading/import/import.h"

namespace {

using namespace tessaro;

constexpr int64_t kFuzzMaxPixels = 4000000;
constexpr int32_t kFuzzPages = 4;

// at: the page's directory (a later page of a TIFF), else the first picture.
void ImportPage(const std::vector<uint8_t>& bytes, import::ImportOptions options,
                const import::TiffPage* at, int32_t pages);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  import::ImportOptions options;
  // The first byte, when there is one, sometimes gives a threshold.
  if (size > 0 && (data[0] & 0x10) != 0) options.threshold = data[0];
  const int32_t pages = import::PageCount(bytes);
  if (pages < 1 || pages > import::kMaxPages) __builtin_trap();
  // The reader's pass: the chain walked once, each page from its directory.
  const import::TiffPageChain chain = import::WalkTiffPages(bytes);
  if (chain.pages.size() > 1 && static_cast<int32_t>(chain.pages.size()) != pages) __builtin_trap();
  ImportPage(bytes, options, nullptr, pages);
  for (int32_t page = 1; page < std::min(pages, kFuzzPages); ++page) {
    options.page = page;
    ImportPage(bytes, options, &chain.pages[static_cast<size_t>(page)], pages);
  }
  return 0;
}

namespace {

void ImportPage(const std::vector<uint8_t>& bytes, import::ImportOptions options,
                const import::TiffPage* at, int32_t pages) {
  import::ImportedPicture picture;
  try {
    PictureLimits limits;
    limits.maxPixels = kFuzzMaxPixels;
    picture = at ? import::ImportGrey(import::DecodeTiffPage(bytes, *at, limits), options, pages)
                 : import::ImportPicture(bytes, options, limits);
  } catch (const TessaroError&) {
    return;  // undecodable, over a limit or over the trace budget: refused
  }
  const Trace quiet;
  Scan scan(quiet);
  scan.LoadBitmap(std::move(picture.pixels), picture.PixelsPerMetre());
  // What the import writes must be a proper scan of the size it reports:
  // the picture's, or the straightened picture's when it was resampled.
  const import::ImportReport& report = picture.report;
  const int32_t width = report.straightened ? report.straightWidth : report.width;
  const int32_t height = report.straightened ? report.straightHeight : report.height;
  if (!scan.CheckScanHeader() || scan.ScanWidth != width || scan.ScanHeight != height) {
    __builtin_trap();
  }
  PieceStore store(quiet);
  try {
    store.ContourScan(scan);
  } catch (const TooManyPiecesError&) {
  }
}

}  // namespace
