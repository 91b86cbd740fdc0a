// The file name patterns of the pictures the import decodes (see import.h),
// for open dialogs: BMP of any depth, PNG, TIFF, JPEG and the PNM family.
#pragma once

namespace tessaro::import {

inline constexpr const char* kPicturePatterns[] = {"*.bmp",  "*.png", "*.tif", "*.tiff", "*.jpg",
                                                   "*.jpeg", "*.pnm", "*.pbm", "*.pgm",  "*.ppm"};

}  // namespace tessaro::import
