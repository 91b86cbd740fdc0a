// A scan: a two-colour BMP file (40-byte info header, 1 bit per pixel, no
// compression, palette black then white) and the picture it holds.
//
// A file is loaded as bytes (LoadScanFile, LoadScanBytes); CheckScanHeader
// reports and checks its headers and, for a proper picture, decodes its rows
// once into Pixels() (image/bitmap.h: top row first, bit 1 black) and lets
// the file's bytes go, so the pixels are held once. A picture made in memory
// (LoadBitmap) or a mirror image (LoadMirrorImage) is held as if loaded from
// the scan file of it, and CheckScanHeader reports that file's headers.
// ScanResolution is in pixels per millimetre. Sizes are checked in 64 bits:
// nothing here reads outside the file's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/trace.h"
#include "image/bitmap.h"
#include "image/limits.h"

namespace tessaro {

class Scan {
 public:
  explicit Scan(Trace trace = {}) : trace_(trace) {}

  int32_t ScanFileSize = 0;
  int32_t ScanWidth = 0;
  int32_t ScanHeight = 0;
  double ScanResolution = 0.0;  // pixels per millimetre
  int32_t PixelOffset = 0;      // where the file's pixel array starts, as its header says
  int32_t RowStride = 0;        // bytes per row in the file
  bool ShowFileSize = false;
  bool ShowHeader = false;
  // LoadScanFile refuses a file over Limits.MaxFileBytes() (LimitError)
  // before reading it.
  PictureLimits Limits;

  // Reads the whole file. False (with ScanMissing) when no such file exists; IoError when it exists but cannot be
  // read, is not a regular file, or is too large for the 32-bit size field.
  bool LoadScanFile(const std::string& name);

  // Takes a scan made in memory as if loaded from a file of that size
  // (ScanFileSize = the byte count); TessaroError when there are more bytes
  // than the 32-bit size field holds. CheckScanHeader comes next, as after
  // a file.
  void LoadScanBytes(std::vector<uint8_t> bytes);

  // Takes a picture made in memory as if loaded from its scan file
  // (image/scan_writer.h, pixelsPerMetre rounded half to even there): its
  // size is ScanFileSize and reported as a loaded file's is. TessaroError
  // when no scan file can hold it. CheckScanHeader comes next.
  void LoadBitmap(Bitmap pixels, double pixelsPerMetre);

  // Takes the mirror image (left-right) of source's picture, which may be
  // this scan itself, as if loaded from the same file with each row turned
  // round: the headers stay byte for byte, ScanFileSize as the source's
  // (reported as a loaded file's is). The source must be proper: checked, or
  // loaded and proper when checked silently; TessaroError otherwise.
  // CheckScanHeader comes next.
  void LoadMirrorImage(const Scan& source);

  // Parses and reports the headers; true for a proper two-colour picture
  // whose headers and pixel array lie wholly inside the file and whose size
  // keeps the pixel count and doubled outline coordinates within 32 bits.
  // A picture stored top-down (negative height) is proper too: its rows are
  // decoded in picture order and its height field made positive, so that
  // the headers are those of the bottom-up scan from then on.
  bool CheckScanHeader();

  // True when the last CheckScanHeader passed for the scan now loaded.
  bool IsProper() const { return proper_; }
  // The file stored its rows top-down (negative height); known once decoded.
  bool StoredTopDown() const { return storedTopDown_; }

  // Black pixel? False outside the picture or when the scan is not proper.
  bool PixelIsBlack(int32_t x, int32_t y) const;

  // The picture, once decoded by CheckScanHeader or made in memory (empty
  // before); it is the scan's picture only while IsProper().
  const Bitmap& Pixels() const { return pixels_; }

  // The file's bytes as loaded, until CheckScanHeader has decoded a proper
  // picture from them (then empty); a picture that is not proper keeps them.
  const std::vector<uint8_t>& FileBytes() const { return bytes_; }

  // The horizontal resolution field of the header, pixels per metre.
  int32_t PixelsPerMetre() const { return pixelsPerMetre_; }

  void Release();  // empties the bytes and the picture (FreeScan)

  // Whether the bytes are a proper scan file (the checks of CheckScanHeader,
  // silently, without decoding the pixels).
  static bool IsProperFile(const std::vector<uint8_t>& bytes);

 private:
  // decode: a proper file's pixels are decoded (false: the headers only).
  bool Check(Trace out, bool decode = true);
  void Forget();

  Trace trace_;
  std::vector<uint8_t> bytes_;                    // the loaded file, until decoded
  const std::vector<uint8_t>* probed_ = nullptr;  // checked in place of bytes_ (IsProperFile)
  // Once the pixels are decoded or made in memory: the file's first 62
  // bytes (height made positive), all that CheckScanHeader reads of it.
  std::array<uint8_t, 62> header_{};
  bool decoded_ = false;   // pixels_ holds the file's picture, header_ its header
  int64_t available_ = 0;  // bytes the file held, once decoded
  Bitmap pixels_;
  int32_t pixelsPerMetre_ = 0;
  bool proper_ = false;
  bool storedTopDown_ = false;
};

}  // namespace tessaro
