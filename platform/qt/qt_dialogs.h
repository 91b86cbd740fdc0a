// The dialogs on Qt Widgets: a non-native file dialog for pictures (it looks
// and behaves the same on every platform, also off-screen) and modal message
// boxes. Each is shown over the active window, if any.
#pragma once

#include <QString>
#include <string>

#include "window/ui.h"

namespace tessaro::qt {

class QtOpenPictureDialog final : public ui::OpenPictureDialog {
 public:
  bool Execute() override;
  std::string FileName() const override { return fileName_; }
  void SetFolder(const std::string& folder) override {
    if (!folder.empty()) directory_ = QString::fromStdString(folder);
  }

  // "All pictures (...);;Bitmaps (*.bmp);;All files (*)", the pictures being
  // every format the import decodes.
  static QString NameFilters();

 private:
  QString directory_;  // taken from the working directory at the first Execute
  std::string fileName_;
};

class QtDialogProvider final : public ui::DialogProvider {
 public:
  ui::OpenPictureDialog& OpenDialog() override { return open_; }
  void ShowMessageBox(const std::string& text, const std::string& caption) override;
  // Caption: the application's display name; critical icon.
  void ShowErrorBox(const std::string& text) override;
  // A non-native save dialog starting at the suggested name.
  bool AskSaveFileName(const std::string& caption, const std::string& filter,
                       std::string& fileName) override;
  // A non-native folder dialog (folders only).
  bool AskFolder(const std::string& caption, std::string& folder) override;

 private:
  QtOpenPictureDialog open_;
};

}  // namespace tessaro::qt
