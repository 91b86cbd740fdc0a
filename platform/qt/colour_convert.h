// Conversion between the pipeline's Raster (0x00BBGGRR, red in the lowest
// byte) and Qt's QImage::Format_RGB32 (0xFFRRGGBB): red and blue swap places.
#pragma once

#include <QImage>
#include <QRgb>

#include "image/raster.h"

namespace tessaro::qt {

inline QRgb ToQRgb(Colour colour) {
  return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

inline Colour ToColour(QRgb rgb) {
  return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

// A Format_RGB32 copy of the raster (a null image for an empty raster).
QImage ToQImage(const Raster& raster);
// The image's pixels as a raster (any QImage format).
Raster ToRaster(const QImage& image);

}  // namespace tessaro::qt
