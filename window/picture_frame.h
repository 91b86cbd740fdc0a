// Where a position of the picture read (the two-colour scan the reader
// traced: maybe the mirror image of the file, maybe a photo resampled
// straight) lies in the file's own pixels, and back. Positions are pixel
// positions as the marks give them: pixel (x, y) has its centre at (x, y).
// A mirror image's pixel x is the file's pixel width - 1 - x; a straightened
// picture maps through the projective map of its import
// (reading/import/perspective.h).
#pragma once

#include <cstdint>
#include <optional>

#include "base/types.h"
#include "reading/card_marks.h"
#include "reading/import/perspective.h"
#include "reading/read_scan.h"

namespace tessaro {

class PictureFrame {
 public:
  PictureFrame() = default;  // the file is the picture read
  explicit PictureFrame(const ScanPage& page);

  // The picture read is the file as it is.
  bool Identity() const { return !mirrored_ && !straight_; }
  RealPoint ToFile(RealPoint read) const;
  // nullopt for a file position no position of the picture read maps to.
  std::optional<RealPoint> ToRead(RealPoint file) const;
  // The marks moved into the file's pixels (each point mapped; the labels'
  // height scaled by the map's stretch at their place).
  CardMarks ToFile(const CardMarks& marks) const;

 private:
  bool mirrored_ = false;
  int32_t readWidth_ = 0;  // of the picture read
  std::optional<import::StraightMap> straight_;
};

}  // namespace tessaro
