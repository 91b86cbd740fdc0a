/*
 * Keeps the Qt application that the window tests share, and helps them with bitmap files and modal
 * dialogs. App() creates the application on first use and stores it in a GoogleTest environment,
 * whose TearDown destroys it after the last test. WriteMonoBmp builds the whole file in memory and
 * writes it in one go. OnNextModal polls with a timer, so it must be called before the dialog
 * opens and blocks its caller.
 */
#include "window_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QSettings>
#include <QTimer>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace tessaro::test {

namespace {

// The application lives from the first test to the end of the tests: Qt's own
// statics are gone by the time static destructors run, so it must not be one.
class AppEnvironment final : public ::testing::Environment {
 public:
  void TearDown() override { app.reset(); }
  std::unique_ptr<qt::QtApplication> app;
};

// Registered before main starts. GoogleTest owns and deletes the environment, so this pointer must
// not be deleted.
AppEnvironment* const environment =
    static_cast<AppEnvironment*>(::testing::AddGlobalTestEnvironment(new AppEnvironment));

}  // namespace

qt::QtApplication& App() {
  // Qt keeps referring to argc and argv for the application's whole life, so they are static.
  static int argc = 1;
  static char name[] = "test_window";
  static char* argv[] = {name, nullptr};
  if (!environment->app) {
    environment->app = std::make_unique<qt::QtApplication>(argc, argv);
    // The platform's own settings, should a test reach them, lie in a
    // scratch folder, never among the user's.
    const QString scratch = QDir::tempPath() + "/tessaro-test-settings-" +
                            QString::number(QCoreApplication::applicationPid());
    // Qt holds a separate path for each format, and a change does not affect QSettings objects
    // that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch);
    QCoreApplication::setOrganizationName("Tessaro test");
  }
  return *environment->app;
}

namespace {

// Low byte first, as the format demands, whatever the byte order of the machine.
void Put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

void WriteMonoBmp(const std::string& path, int32_t width, int32_t height,
                  const std::vector<bool>& white) {
  // Rows are padded to a multiple of four bytes: a width of 33 gives 64 / 32 * 4 = 8.
  const uint32_t rowBytes = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
  const uint32_t dataOffset = 14 + 40 + 8;
  const uint32_t dataSize = rowBytes * static_cast<uint32_t>(height);
  std::string out;
  out += "BM";
  Put32(out, dataOffset + dataSize);
  Put32(out, 0);
  Put32(out, dataOffset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);  // planes
  Put16(out, 1);  // bits per pixel
  Put32(out, 0);  // no compression
  Put32(out, dataSize);
  Put32(out, 11811);  // 300 dpi
  Put32(out, 11811);
  Put32(out, 2);
  Put32(out, 2);
  Put32(out, 0x00000000);                            // black
  Put32(out, 0x00FFFFFF);                            // white
  for (int32_t row = height - 1; row >= 0; --row) {  // rows are stored bottom-up
    std::string bytes(rowBytes, '\0');
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Black pixels and padding
    // stay zero.
    for (int32_t x = 0; x < width; ++x)
      if (white[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)])
        bytes[static_cast<size_t>(x / 8)] =
            static_cast<char>(bytes[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
    out += bytes;
  }
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

void OnNextModal(std::function<void(QWidget*)> action) {
  // Lives on the heap because it must outlast this call; both ways out of the lambda dispose of
  // it.
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, action = std::move(action)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before the action runs, so an event loop inside the action cannot trigger it a
      // second time. Deletion is deferred because the timer is still emitting.
      timer->stop();
      timer->deleteLater();
      action(modal);
    } else if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

std::string BuildPath(const std::string& name) {
  return std::string(TESSARO_BINARY_DIR) + "/" + name;
}

}  // namespace tessaro::test
