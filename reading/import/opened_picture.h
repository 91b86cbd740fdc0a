// The picture as a file shows it, for a person to look at: decoded by the
// import's own decoders (PNG and JPEG with libpng and libjpeg straight into
// the picture, row by row; the other formats with Leptonica), so that its
// pixels are the ones the import's positions refer to; colour kept, grey as
// grey, not thresholded, not mirrored, not straightened. Only the first page
// of a TIFF. One picture is made: no second copy of the whole is held on the
// way.
#pragma once

#include <string>

#include "image/limits.h"
#include "image/raster.h"

namespace tessaro::import {

// The picture in 0x00BBGGRR colours, row 0 at the top. IoError when the file
// cannot be read, LimitError when it is over the limits (checked from its
// size and header before anything is decoded), TessaroError when it is no
// picture the import reads.
Raster DecodeOpenedPicture(const std::string& file, const PictureLimits& limits = {});

}  // namespace tessaro::import
