// The main window's size and place, kept between runs in the user's
// settings (QSettings, key "window/geometry"). The program uses the default
// QSettings of its organisation and application name; tests hand in one in
// a scratch directory, so that they never touch the user's settings.
#pragma once

#include <QMainWindow>
#include <QSettings>

namespace tessaro::qt {

inline constexpr const char* kWindowGeometryKey = "window/geometry";

// Puts the window where it was when last saved; nothing when never saved
// (the design place stays). Qt moves a place that lies off every screen.
void RestoreWindowPlace(QMainWindow& window, QSettings& settings);
void SaveWindowPlace(const QMainWindow& window, QSettings& settings);

}  // namespace tessaro::qt
