// A scan held in memory exactly as it lies on disk: a two-colour BMP (40-byte
// info header, 1 bit per pixel, no compression, palette black then white).
// Rows are stored bottom-up; within a row the most significant bit is the
// leftmost pixel; bit 0 is black. ScanResolution is in pixels per millimetre.
// Sizes are checked in 64 bits: nothing here reads outside ScanBytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/console.h"
#include "image/limits.h"

namespace tessaro {

class Scan {
 public:
  explicit Scan(ConsoleSink& console) : console_(&console) {}

  std::vector<uint8_t> ScanBytes;
  int32_t ScanFileSize = 0;
  int32_t ScanWidth = 0;
  int32_t ScanHeight = 0;
  double ScanResolution = 0.0;  // pixels per millimetre
  int32_t PixelOffset = 0;
  int32_t RowStride = 0;
  bool ShowFileSize = false;
  bool ShowHeader = false;
  // LoadScanFile refuses a file over Limits.MaxFileBytes() (LimitError)
  // before reading it.
  PictureLimits Limits;

  // Reads the whole file. False (with "<name>: does Not exist" on the
  // console) when no such file exists; IoError when it exists but cannot be
  // read, is not a regular file, or is too large for the 32-bit size field.
  bool LoadScanFile(const std::string& name);

  // Takes a scan made in memory as if loaded from a file of that size
  // (ScanFileSize = the byte count); TessaroError when there are more bytes
  // than the 32-bit size field holds. CheckScanHeader comes next, as after
  // a file.
  void LoadScanBytes(std::vector<uint8_t> bytes);

  // Parses and reports the headers; true for a proper two-colour picture
  // whose headers and pixel array lie wholly inside ScanBytes and whose size
  // keeps the pixel count and doubled outline coordinates within 32 bits.
  // A picture stored top-down (negative height) is proper too: its rows are
  // turned round in ScanBytes and its height field made positive, so that
  // the bytes are the bottom-up scan from then on.
  bool CheckScanHeader();

  // True when the last CheckScanHeader passed for the bytes now loaded.
  bool IsProper() const { return proper_; }

  // Black pixel? False outside the picture or when the scan is not proper.
  bool PixelIsBlack(int32_t x, int32_t y) const;

  // Row y (0 = top) of the pixel array, RowStride bytes; nullptr when the
  // scan is not proper, y lies outside or the picture has no columns.
  const uint8_t* RowBytes(int32_t y) const;

  void Release();  // empties ScanBytes (FreeScan)

 private:
  ConsoleSink* console_;
  bool proper_ = false;
};

}  // namespace tessaro
