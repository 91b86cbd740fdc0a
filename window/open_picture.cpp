#include "window/open_picture.h"

#include "base/errors.h"
#include "base/format.h"
#include "reading/data_files.h"
#include "reading/scan_reader.h"

namespace tessaro {

namespace {

// BMP file header: "BM"; bits per pixel at offset 28 of the file (in the
// info header that follows the 14-byte file header).
constexpr size_t kBitsPerPixelOffset = 28;

constexpr const char* kMirroredLine = "Mirrored: reading the picture as the cards' front";

// Keeps the first result's import description (the side that was taken).
class SideReport final : public ScanReport {
 public:
  void Card(const CardReading&, const ScanImport* import) override { Keep(import); }
  void Failure(const std::string&, ScanFailure, const ScanImport* import) override { Keep(import); }
  bool mirrored = false;

 private:
  void Keep(const ScanImport* import) {
    if (import != nullptr && !seen_) mirrored = import->mirrored;
    seen_ = true;
  }
  bool seen_ = false;
};

}  // namespace

bool IsTwoColourBitmap(const std::vector<uint8_t>& fileBytes) {
  return fileBytes.size() > kBitsPerPixelOffset + 1 && fileBytes[0] == 'B' && fileBytes[1] == 'M' &&
         fileBytes[kBitsPerPixelOffset] == 1 && fileBytes[kBitsPerPixelOffset + 1] == 0;
}

std::optional<ScanImport> ImportForWindow(const std::string& fileName, Scan& scan,
                                          ConsoleSink& console) {
  ScanSource source(console, ScanSourceOptions{});  // the picture as it is
  try {
    source.Open(fileName, scan);
  } catch (const ReadError& e) {
    if (e.GetKind() == ReadError::Kind::Unreadable || e.GetKind() == ReadError::Kind::OverLimit)
      throw;
    return std::nullopt;  // no picture the import decodes: refused by the header check
  }
  ScanImport info = source.Done();

  // The side, chosen as the command-line reader chooses it.
  NullConsole quiet;
  RunLog log(quiet);
  ScanReadOptions options;
  options.side = ReadSide::Auto;
  options.codeTable = kDefaultCodeTableName;
  ScanReader reader(quiet, log, options);
  SideReport side;
  reader.Read(fileName, side);
  if (side.mirrored) {
    info.mirrored = true;
    console.WriteLine(kMirroredLine);
    scan.LoadMirrorImage(scan);
    scan.CheckScanHeader();
  }
  return info;
}

std::string DescribeForStatus(const ScanImport& import) {
  // Short enough for the status field at its design width.
  const import::ImportReport& r = import.report;
  std::string text = r.format + ", threshold " + std::to_string(r.threshold) + " (" +
                     (r.thresholdGiven ? std::string("given") : r.candidate) + "), " +
                     FormatFixed(r.resolution * import::kMmPerInch, 0, 0) + " dpi (";
  switch (r.source) {
    case import::ResolutionSource::File:
      text += "file";
      break;
    case import::ResolutionSource::Estimated:
      text += "estimated";
      break;
    case import::ResolutionSource::Option:
      text += "given";
      break;
    case import::ResolutionSource::None:
      text += "none";
      break;
  }
  text += r.inverted ? "), inverted" : "), not inverted";
  text += import.mirrored ? ", mirrored" : ", not mirrored";
  return text;
}

}  // namespace tessaro
