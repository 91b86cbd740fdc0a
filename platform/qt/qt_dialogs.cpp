/*
 * Asks the user for files and folders and shows messages, each in a modal dialog that blocks its
 * caller until it is closed. The file and folder questions share one contract: true means a choice
 * was stored, false means the dialog was cancelled or gave nothing and the earlier value stands.
 * Text crosses between std::string and QString as UTF-8.
 */
#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QStringList>

#include "reading/import/formats.h"

namespace tessaro::qt {

namespace {

void ShowBox(QMessageBox::Icon icon, const std::string& text, const QString& caption) {
  QMessageBox box(icon, caption, QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

}  // namespace

// Qt separates filters by two semicolons and the patterns within one by spaces: patterns *.bmp and
// *.png would start the result with "All pictures (*.bmp *.png);;".
QString QtOpenPictureDialog::NameFilters() {
  QStringList patterns;
  for (const char* pattern : import::kPicturePatterns) patterns << QString::fromLatin1(pattern);
  return QStringLiteral("All pictures (") + patterns.join(QLatin1Char(' ')) +
         QStringLiteral(");;Bitmaps (*.bmp);;All files (*)");
}

bool QtOpenPictureDialog::Execute() {
  // Filled once and kept, so a later change of the working directory has no effect; only SetFolder
  // moves the starting point, and a picture chosen elsewhere does not.
  if (directory_.isEmpty()) directory_ = QDir::currentPath();
  QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Open"), directory_,
                     NameFilters());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Any typed name is accepted; whether it exists is the caller's question.
  dialog.setFileMode(QFileDialog::AnyFile);
  // On cancel fileName_ keeps the name from an earlier accepted call, so callers must go by the
  // result and not by FileName().
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  fileName_ = chosen.first().toStdString();
  return true;
}

void QtDialogProvider::ShowMessageBox(const std::string& text, const std::string& caption) {
  ShowBox(QMessageBox::NoIcon, text, QString::fromStdString(caption));
}

// fileName is both the suggestion on entry and the answer on return.
bool QtDialogProvider::AskSaveFileName(const std::string& caption, const std::string& filter,
                                       std::string& fileName) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(caption),
                     QString::fromStdString(fileName), QString::fromStdString(filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = dialog.selectedFiles().first().toStdString();
  return true;
}

bool QtDialogProvider::AskFolder(const std::string& caption, std::string& folder) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(caption),
                     folder.empty() ? QDir::currentPath() : QString::fromStdString(folder));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  // Qt heeds ShowDirsOnly only in Directory mode, so it goes together with the file mode above.
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  folder = dialog.selectedFiles().first().toStdString();
  return true;
}

void QtDialogProvider::ShowErrorBox(const std::string& text) {
  ShowBox(QMessageBox::Critical, text, QGuiApplication::applicationDisplayName());
}

}  // namespace tessaro::qt
