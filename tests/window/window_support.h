// Shared helpers of the window tests: the one application object of the test
// program, a writer for small two-colour bitmaps, and a way to answer the
// next modal dialog.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/qt_application.h"

namespace tessaro::test {

// Created at first use, destroyed when the tests end.
qt::QtApplication& App();

// A 1-bit uncompressed bitmap, palette black then white, 300 dpi; `white`
// holds width * height entries, row-major from the top row.
void WriteMonoBmp(const std::string& path, int32_t width, int32_t height,
                  const std::vector<bool>& white);

// Runs `action` on the next modal widget once it is shown (the action must
// close it). If none shows up within five seconds, it gives up.
void OnNextModal(std::function<void(QWidget*)> action);

std::string BuildPath(const std::string& name);  // a path in the build tree

}  // namespace tessaro::test
