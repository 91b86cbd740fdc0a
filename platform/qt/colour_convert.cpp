/*
 * Copies pixels row by row between the two layouts, changing each one's byte order on the way.
 */
#include "platform/qt/colour_convert.h"

namespace tessaro::qt {

QImage ToQImage(const Raster& raster) {
  if (raster.Width() <= 0 || raster.Height() <= 0) return QImage();
  QImage image(raster.Width(), raster.Height(), QImage::Format_RGB32);
  const std::vector<Colour>& pixels = raster.Pixels();
  for (int32_t y = 0; y < raster.Height(); ++y) {
    // Asked for anew at each row, because QImage decides where its rows start.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const Colour* source =
        pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(raster.Width());
    for (int32_t x = 0; x < raster.Width(); ++x) line[x] = ToQRgb(source[x]);
  }
  return image;
}

Raster ToRaster(const QImage& image) {
  if (image.isNull()) return Raster();
  // The cast below needs 32-bit pixels in QRgb order, so other formats are converted first; an
  // image already in that format is shared, not copied.
  const QImage rgb =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  Raster raster(rgb.width(), rgb.height());
  for (int32_t y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int32_t x = 0; x < rgb.width(); ++x) raster.SetPixel(x, y, ToColour(line[x]));
  }
  return raster;
}

}  // namespace tessaro::qt
