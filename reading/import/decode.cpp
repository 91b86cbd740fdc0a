// Decoding to 8-bit grey (colour by luminance, a palette by its entries'
// grey, 1-bit as black 0 / white 255, 16-bit by its high byte), with the
// resolution the file states: PNG and JPEG with libpng and libjpeg straight
// to grey (direct_decoders.h), the other formats with Leptonica.
#include <leptonica/allheaders.h>

#include <limits>
#include <memory>
#include <new>

#include "base/errors.h"
#include "image/leptonica_support.h"
#include "image/limits.h"
#include "reading/import/decoder_messages.h"
#include "reading/import/direct_decoders.h"
#include "reading/import/import.h"
#include "reading/import/judged_copy.h"

namespace tessaro::import {
namespace {

std::string FormatName(l_int32 format) {
  if (L_FORMAT_IS_TIFF(format)) return "TIFF";
  switch (format) {
    case IFF_BMP:
      return "BMP";
    case IFF_JFIF_JPEG:
      return "JPEG";
    case IFF_PNG:
      return "PNG";
    case IFF_PNM:
      return "PNM";
    case IFF_GIF:
      return "GIF";
    case IFF_JP2:
      return "JPEG 2000";
    case IFF_WEBP:
      return "WebP";
    case IFF_SPIX:
      return "SPIX";
    default:
      return "unknown";
  }
}

bool IsImportedFormat(l_int32 format) {
  return L_FORMAT_IS_TIFF(format) || format == IFF_BMP || format == IFF_JFIF_JPEG ||
         format == IFF_PNG || format == IFF_PNM;
}

void CheckDecodedSize(const GreyPicture& grey) {
  if (grey.width < 1 || grey.height < 1) throw TessaroError("the picture has no pixels");
  if (static_cast<int64_t>(grey.width) * grey.height > std::numeric_limits<int32_t>::max()) {
    throw TessaroError("the picture has more than 2147483647 pixels");
  }
}

// The decoded picture in 8-bit grey, with the resolution it states.
GreyPicture GreyOf(PixPtr pix, const std::string& format) {
  GreyPicture grey;
  grey.width = pixGetWidth(pix.get());
  grey.height = pixGetHeight(pix.get());
  grey.depth = pixGetDepth(pix.get());
  grey.format = format;
  CheckDecodedSize(grey);
  l_int32 xres = 0, yres = 0;
  pixGetResolution(pix.get(), &xres, &yres);
  // Pixels that are not square cannot be read; such a file states no usable
  // resolution.
  grey.fileDpi = (xres > 0 && xres == yres && xres <= kMaxDpi) ? xres : 0;

  PixPtr eight(pixConvertTo8(pix.get(), 0));
  // Leptonica converts every depth it decodes; it gives nothing only when the
  // grey copy cannot be allocated.
  if (!eight) throw std::bad_alloc();
  if (pixGetDepth(eight.get()) != 8) throw TessaroError("cannot convert the picture to grey");
  pix.reset();
  const l_uint32* data = pixGetData(eight.get());
  const l_int32 wpl = pixGetWpl(eight.get());
  grey.tone.resize(static_cast<size_t>(grey.width) * static_cast<size_t>(grey.height));
  for (int32_t y = 0; y < grey.height; ++y) {
    const l_uint32* line = data + static_cast<size_t>(y) * static_cast<size_t>(wpl);
    uint8_t* out = grey.tone.data() + static_cast<size_t>(y) * static_cast<size_t>(grey.width);
    for (int32_t x = 0; x < grey.width; ++x) out[x] = static_cast<uint8_t>(GET_DATA_BYTE(line, x));
  }
  return grey;
}

// DecodeGrey, with the judged copy made from the decoder's rows when judged
// is given.
GreyPicture Decode(const std::vector<uint8_t>& fileBytes, int32_t page,
                   const PictureLimits& limits, std::optional<JudgedCopy>* judged) {
  const QuietLeptonica quiet;
  // Leptonica looks at the first 12 bytes to tell the format.
  if (fileBytes.size() < 12) throw TessaroError("too short to be a picture");
  l_int32 format = IFF_UNKNOWN;
  findFileFormatBuffer(fileBytes.data(), &format);
  const std::string cannot = "cannot decode the picture (BMP, PNG, TIFF, JPEG or PNM expected)";
  DecoderMessages messages;
  auto failure = [&messages, &cannot] {
    const std::string caught = messages.Finish();
    return TessaroError(caught.empty() ? cannot : cannot + ": " + caught);
  };
  // Only the formats the import is for are decoded: the others' decoders
  // (WebP, GIF, JPEG 2000) would decode a bogus picture of a size within the
  // limits to the end, seconds and a gigabyte for a file of a few bytes.
  if (format != IFF_UNKNOWN && !IsImportedFormat(format))
    throw TessaroError(cannot + ": " + FormatName(format));
  if (page == 0 && (format == IFF_PNG || format == IFF_JFIF_JPEG)) {
    // The rows are taken into the copy a few at a time, while they are in
    // the cache, and the copy's own tables stay there over a batch of them
    // rather than share it with the decoder's on every row; a copy that
    // missed a row is not kept.
    constexpr size_t kBatchBytes = 64 * 1024;
    std::optional<JudgedCopyMaker> maker;
    size_t next = 0, taken = 0;  // rows done by the decoder, rows taken into the copy
    const RowDone done = [&](const GreyPicture& grey, size_t y) {
      if (y == 0 && next == 0) maker.emplace(grey.width, grey.height);
      if (!maker) return;
      if (y != next++) {
        maker.reset();
        return;
      }
      const size_t width = static_cast<size_t>(grey.width);
      if ((next - taken) * width < kBatchBytes && next < static_cast<size_t>(grey.height)) return;
      for (; taken < next; ++taken) maker->Add(grey.tone.data() + taken * width);
    };
    const RowDone none;
    const RowDone& rows = judged ? done : none;
    std::optional<GreyPicture> direct = format == IFF_PNG ? DecodePngGrey(fileBytes, limits, rows)
                                                          : DecodeJpegGrey(fileBytes, limits, rows);
    if (!direct) throw failure();
    direct->format = FormatName(format);
    CheckDecodedSize(*direct);
    if (judged && maker && maker->Complete()) *judged = maker->Take();
    return *std::move(direct);
  }
  // A later page of a TIFF is found in one walk of its chain.
  if (page > 0) {
    const TiffPageChain chain = WalkTiffPages(fileBytes, page + 1);
    if (static_cast<int32_t>(chain.pages.size()) <= page)
      throw TessaroError(cannot + ": the file has no page " + std::to_string(page + 1));
    return DecodeTiffPage(fileBytes, chain.pages[static_cast<size_t>(page)], limits);
  }
  // The size comes from the header alone, before anything is decoded: a
  // small file may declare a picture that would not fit in memory.
  l_int32 w = 0, h = 0, bps = 0, spp = 0, colourMap = 0;
  l_int32 headerFormat = 0;
  if (pixReadHeaderMem(fileBytes.data(), fileBytes.size(), &headerFormat, &w, &h, &bps, &spp,
                       &colourMap) != 0)
    throw failure();
  CheckPictureSize(w, h, limits);
  PixPtr pix(pixReadMem(fileBytes.data(), fileBytes.size()));
  if (!pix) throw failure();

  return GreyOf(std::move(pix), FormatName(format));
}

}  // namespace

GreyPicture DecodeGrey(const std::vector<uint8_t>& fileBytes, int32_t page,
                       const PictureLimits& limits) {
  return Decode(fileBytes, page, limits, nullptr);
}

GreyPicture DecodeGrey(const std::vector<uint8_t>& fileBytes, int32_t page,
                       const PictureLimits& limits, std::optional<JudgedCopy>& judged) {
  judged.reset();
  return Decode(fileBytes, page, limits, &judged);
}

GreyPicture DecodeTiffPage(const std::vector<uint8_t>& fileBytes, const TiffPage& page,
                           const PictureLimits& limits) {
  const QuietLeptonica quiet;
  const std::string cannot = "cannot decode the picture (BMP, PNG, TIFF, JPEG or PNM expected)";
  // The size its own directory states, before anything is decoded; a page
  // that states none in a form read here is not decoded at all.
  if (page.width < 1 || page.height < 1)
    throw TessaroError(cannot + ": the page states no size");
  CheckPictureSize(page.width, page.height, limits);
  DecoderMessages messages;
  size_t offset = static_cast<size_t>(page.offset);
  PixPtr pix(offset > 0 && offset < fileBytes.size()
                 ? pixReadMemFromMultipageTiff(fileBytes.data(), fileBytes.size(), &offset)
                 : nullptr);
  if (!pix) {
    const std::string caught = messages.Finish();
    throw TessaroError(caught.empty() ? cannot : cannot + ": " + caught);
  }
  return GreyOf(std::move(pix), "TIFF");
}

}  // namespace tessaro::import
