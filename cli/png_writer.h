// Saves a Raster (0x00BBGGRR colours) as an 8-bit RGB PNG file; IoError on failure.
#pragma once

#include <string>

#include "image/raster.h"

namespace tessaro {

void SavePng(const Raster& picture, const std::string& path);

}  // namespace tessaro
