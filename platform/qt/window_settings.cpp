/*
 * Stores and reapplies the opaque bytes of Qt's saveGeometry; a missing key reads as an empty
 * array and leaves the window alone.
 */
#include "platform/qt/window_settings.h"

namespace tessaro::qt {

void RestoreWindowPlace(QMainWindow& window, QSettings& settings) {
  const QByteArray geometry = settings.value(kWindowGeometryKey).toByteArray();
  if (!geometry.isEmpty()) window.restoreGeometry(geometry);
}

void SaveWindowPlace(const QMainWindow& window, QSettings& settings) {
  settings.setValue(kWindowGeometryKey, window.saveGeometry());
  settings.sync();
}

}  // namespace tessaro::qt
