// Dialogs: the Qt open-picture dialog with a typed path and with cancel, the
// Qt message box, and the scripted double the window tests use instead.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "platform/qt/qt_dialogs.h"
#include "testsupport/scripted_dialogs.h"
#include "window_support.h"

namespace tessaro {
namespace {

// Types `text` into the file name field of the modal file dialog and presses
// Enter, or cancels it when `text` is null.
void AnswerFileDialog(QWidget* modal, const char* text, std::string* startDirectory) {
  // The cast gives null when the modal widget is some other dialog. Each path through this helper
  // has to end the modal, because the Execute call that opened it does not return while it stays
  // open.
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  if (dialog == nullptr) {
    modal->close();
    return;
  }
  *startDirectory = dialog->directory().absolutePath().toStdString();
  if (text == nullptr) {
    dialog->reject();
    return;
  }
  // The field is looked up by the object name Qt gives it in its own widget-based file dialog; a
  // native dialog would have no such child, and the helper would then cancel.
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  if (name == nullptr) {
    dialog->reject();
    return;
  }
  name->setFocus();
  name->setText(QString::fromUtf8(text));
  QTest::keyClick(name, Qt::Key_Return);
  // Enter can leave the dialog open when it does not accept the name. Rejecting it then turns a
  // hang into a failed check on Execute's result.
  if (dialog->isVisible()) dialog->reject();
}

TEST(QtOpenPictureDialog, TypedPathIsTakenAndCancelKeepsThePreviousName) {
  test::App();
  const std::filesystem::path dir =
      std::filesystem::path(TESSARO_BINARY_DIR) / "window_test_dialog";
  std::filesystem::create_directories(dir);
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  qt::QtOpenPictureDialog dialog;
  std::string start;
  const std::string typed = (dir / "kaart1.bmp").string();  // need not exist
  // The answer is arranged before Execute, which blocks until the dialog closes. The lambda works
  // on locals by reference, so these must outlive the call.
  test::OnNextModal([&](QWidget* modal) { AnswerFileDialog(modal, typed.c_str(), &start); });
  const bool confirmed = dialog.Execute();
  // Restored before the checks and before the second Execute. From then on the working directory
  // is no longer `dir`, so the second start in `dir` can only come from what the dialog object
  // remembers.
  std::filesystem::current_path(saved);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(dialog.FileName(), typed);
  EXPECT_EQ(std::filesystem::path(start), dir);  // starts in the working directory

  test::OnNextModal([&](QWidget* modal) { AnswerFileDialog(modal, nullptr, &start); });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), typed);
  EXPECT_EQ(std::filesystem::path(start), dir);  // keeps its starting directory
}

TEST(QtOpenPictureDialog, FiltersOfferBitmapsAndAllFiles) {
  test::App();
  const std::string filters = qt::QtOpenPictureDialog::NameFilters().toStdString();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(filters.rfind("All pictures (", 0), 0u) << filters;
  EXPECT_NE(filters.find("*.bmp"), std::string::npos);
  EXPECT_NE(filters.find(";;Bitmaps (*.bmp);;All files (*)"), std::string::npos);
}

// Copies of what the box showed, for checks after it has closed. The defaults fail the checks if
// no message box was seen.
struct SeenBox {
  std::string text;
  std::string caption;
  int buttons = 0;
  bool ok = false;
};

void ReadAndCloseBox(QWidget* modal, SeenBox* seen) {
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen->text = box->text().toStdString();
    seen->caption = box->windowTitle().toStdString();
    seen->buttons = static_cast<int>(box->buttons().size());
    seen->ok = box->button(QMessageBox::Ok) != nullptr;
    if (seen->ok) {
      // Clicked after everything is copied, since the click ends the box.
      box->button(QMessageBox::Ok)->click();
      return;
    }
  }
  // Reached for a widget that is no message box, or a box without OK; closing it lets the blocked
  // caller go on.
  modal->close();
}

TEST(QtDialogProvider, MessageBoxHasTextCaptionAndOneOkButton) {
  test::App();
  qt::QtDialogProvider dialogs;
  SeenBox seen;
  test::OnNextModal([&](QWidget* modal) { ReadAndCloseBox(modal, &seen); });
  dialogs.ShowMessageBox("Select Card Image with Mouse", "Select");
  EXPECT_EQ(seen.text, "Select Card Image with Mouse");
  EXPECT_EQ(seen.caption, "Select");
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_TRUE(seen.ok);

  SeenBox error;
  // ShowError is given no caption, so the box is expected to carry this display name.
  QGuiApplication::setApplicationDisplayName("Tessaro");
  test::OnNextModal([&](QWidget* modal) { ReadAndCloseBox(modal, &error); });
  test::App().ShowError("ibmkaart.tex: No such file or directory");
  EXPECT_EQ(error.text, "ibmkaart.tex: No such file or directory");
  EXPECT_EQ(error.caption, "Tessaro");
  EXPECT_EQ(error.buttons, 1);
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsBoxes) {
  ui::ScriptedDialogs dialogs;
  // `open` is the interface a window would use, while Open() queues the answers for that same
  // dialog.
  ui::OpenPictureDialog& open = dialogs.OpenDialog();
  dialogs.Open().QueueConfirm("a.bmp");
  dialogs.Open().QueueCancel();
  dialogs.Open().QueueConfirm("b.bmp");

  EXPECT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName(), "a.bmp");
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(open.FileName(), "a.bmp");
  EXPECT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName(), "b.bmp");
  EXPECT_FALSE(open.Execute());  // nothing queued: a cancel
  EXPECT_EQ(dialogs.Open().ExecuteCount(), 4);

  dialogs.ShowMessageBox("Select Card Image with Mouse", "Select");
  dialogs.ShowErrorBox("boom");
  // One, not two: the error box is recorded in its own list. The assertion also guards the
  // indexing below.
  ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Select Card Image with Mouse");
  EXPECT_EQ(dialogs.MessageBoxes()[0].caption, "Select");
  EXPECT_EQ(dialogs.ErrorBoxes(), std::vector<std::string>{"boom"});
}

}  // namespace
}  // namespace tessaro
