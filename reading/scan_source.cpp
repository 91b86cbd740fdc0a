#include "reading/scan_source.h"

#include <utility>

#include "base/errors.h"
#include "reading/messages.h"

namespace tessaro {

namespace {

constexpr const char* kMirroredLine = "Mirrored: reading the picture as the cards' front";

// BMP file header: "BM"; bits per pixel at offset 28 of the file (in the
// info header that follows the 14-byte file header).
constexpr size_t kBitsPerPixelOffset = 28;

bool IsTwoColourBitmap(const std::vector<uint8_t>& fileBytes) {
  return fileBytes.size() > kBitsPerPixelOffset + 1 && fileBytes[0] == 'B' && fileBytes[1] == 'M' &&
         fileBytes[kBitsPerPixelOffset] == 1 && fileBytes[kBitsPerPixelOffset + 1] == 0;
}

}  // namespace

void ScanSource::Open(const std::string& file, Scan& scan) {
  done_ = ScanImport{};
  unchanged_.clear();
  try {
    Load(file, scan);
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

void ScanSource::Load(const std::string& file, Scan& scan) {
  scan.Limits = options_.limits;
  if (!scan.LoadScanFile(file)) throw ReadError(ReadError::Kind::Missing, "does Not exist");
  if (import::IsProperScan(scan.FileBytes())) {
    // A proper scan is read as it always was; only the front side mirrors it.
    if (options_.keepUnchangedBytes && options_.side != ReadSide::Front) unchanged_ = scan.FileBytes();
    if (options_.side == ReadSide::Front) {
      done_.mirrored = true;
      console_.WriteLine(kMirroredLine);
      scan.LoadMirrorImage(scan);
    }
    return;
  }
  if (!options_.importTwoColourBmp && IsTwoColourBitmap(scan.FileBytes())) {
    scan.CheckScanHeader();  // its header report, as for any scan refused
    throw ReadError(ReadError::Kind::NotProper, kNotProperMessage);
  }
  import::ImportedPicture picture =
      import::ImportPicture(scan.FileBytes(), options_.import, options_.limits);
  done_.converted = true;
  done_.report = picture.report;
  import::DescribeImport(done_.report, console_);
  if (options_.side == ReadSide::Front) {
    done_.mirrored = true;
    console_.WriteLine(kMirroredLine);
    picture.pixels = picture.pixels.Mirrored();
  }
  scan.LoadBitmap(std::move(picture.pixels), picture.PixelsPerMetre());
}

}  // namespace tessaro
