#include "reading/scan_source.h"

#include <utility>

#include "base/errors.h"
#include "reading/messages.h"

namespace tessaro {

namespace {

// BMP file header: "BM"; bits per pixel at offset 28 of the file (in the
// info header that follows the 14-byte file header).
constexpr size_t kBitsPerPixelOffset = 28;

bool IsTwoColourBitmap(const std::vector<uint8_t>& fileBytes) {
  return fileBytes.size() > kBitsPerPixelOffset + 1 && fileBytes[0] == 'B' && fileBytes[1] == 'M' &&
         fileBytes[kBitsPerPixelOffset] == 1 && fileBytes[kBitsPerPixelOffset + 1] == 0;
}

}  // namespace

void ScanSource::Checked(const std::function<void()>& load, Scan& scan) {
  done_ = ScanImport{};
  unchanged_.clear();
  try {
    load();
  } catch (const ReadError&) {
    throw;
  } catch (const LimitError& e) {
    throw ReadError(ReadError::Kind::OverLimit, e.what());
  } catch (const IoError& e) {
    throw ReadError(ReadError::Kind::Unreadable, e.what());
  } catch (const TessaroError& e) {
    // The import's reasons and a picture too large to hold as a scan.
    throw ReadError(ReadError::Kind::Undecodable, e.what());
  }
  if (!scan.CheckScanHeader()) throw ReadError(ReadError::Kind::NotProper, kNotProperMessage);
  if (scan.StoredTopDown()) unchanged_.clear();
  // A proper scan's size is known from its header only now (an imported
  // picture's was checked before it was decoded).
  try {
    CheckPictureSize(scan.ScanWidth, scan.ScanHeight, options_.limits);
  } catch (const LimitError& e) {
    throw ReadError(ReadError::Kind::OverLimit, e.what());
  }
}

void ScanSource::Open(const std::string& file, Scan& scan) {
  pictureBytes_.clear();
  chain_ = import::TiffPageChain{};
  Checked([&] { Load(file, scan); }, scan);
}

int32_t ScanSource::Pages() const {
  return chain_.pages.size() > 1 ? static_cast<int32_t>(chain_.pages.size()) : 1;
}

void ScanSource::OpenPage(int32_t page, Scan& scan) {
  Checked([&] { LoadPage(page, scan); }, scan);
}

void ScanSource::LoadPage(int32_t page, Scan& scan) {
  if (page < 0 || page >= static_cast<int32_t>(chain_.pages.size()) || pictureBytes_.empty())
    throw TessaroError("the file has no page " + std::to_string(page + 1));
  scan.Limits = options_.limits;
  import::ImportOptions options = options_.import;
  options.page = page;
  const import::TiffPage& at = chain_.pages[static_cast<size_t>(page)];
  import::ImportedPicture picture = import::ImportGrey(
      import::DecodeTiffPage(pictureBytes_, at, options_.limits), options, Pages());
  Take(std::move(picture), scan);
}

void ScanSource::Take(import::ImportedPicture picture, Scan& scan) {
  done_.converted = true;
  done_.report = picture.report;
  trace_.EmitRecord(TraceKind::ImportDone, &done_.report);
  if (options_.side == ReadSide::Front) {
    done_.mirrored = true;
    trace_.Emit(TraceKind::Mirrored);
    picture.pixels = picture.pixels.Mirrored();
  }
  scan.LoadBitmap(std::move(picture.pixels), picture.PixelsPerMetre());
}

void ScanSource::Load(const std::string& file, Scan& scan) {
  scan.Limits = options_.limits;
  if (!scan.LoadScanFile(file)) throw ReadError(ReadError::Kind::Missing, "does Not exist");
  if (import::IsProperScan(scan.FileBytes())) {
    // A proper scan is read as it always was; only the front side mirrors it.
    if (options_.keepUnchangedBytes && options_.side != ReadSide::Front) unchanged_ = scan.FileBytes();
    if (options_.side == ReadSide::Front) {
      done_.mirrored = true;
      trace_.Emit(TraceKind::Mirrored);
      scan.LoadMirrorImage(scan);
    }
    return;
  }
  if (!options_.importTwoColourBmp && IsTwoColourBitmap(scan.FileBytes())) {
    scan.CheckScanHeader();  // its header report, as for any scan refused
    throw ReadError(ReadError::Kind::NotProper, kNotProperMessage);
  }
  chain_ = import::WalkTiffPages(scan.FileBytes(), import::kMaxPages);
  if (chain_.pages.size() > 1 || (chain_.cut && !chain_.pages.empty())) {
    // The pages are decoded from the bytes read now, never from the file again.
    pictureBytes_ = scan.FileBytes();
    scan.Release();
    LoadPage(options_.import.page, scan);
    return;
  }
  import::ImportedPicture picture =
      import::ImportPicture(scan.FileBytes(), options_.import, options_.limits);
  Take(std::move(picture), scan);
}

}  // namespace tessaro
