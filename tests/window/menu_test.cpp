// Menus of the Qt main window: clicks reach the callbacks only when the item
// and its menu are enabled, the Alt accelerators choose the items, and an
// exception leaving a callback is shown as an error box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>
#include <string>

#include "base/errors.h"
#include "platform/qt/qt_main_window.h"
#include "testsupport/scripted_dialogs.h"
#include "window_support.h"

namespace tessaro {
namespace {

using qt::QtMainWindow;

// Builds two menus of two items whose callbacks append their names to one shared log, so a single
// string shows which items fired, how often and in which order. The raw pointers refer to what
// AddMenu and AddItem returned; the fixture does not own them.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QtMainWindow>(test::App());
    window->SetCaption("Menus");
    file = &window->AddMenu("&File");
    open = &file->AddItem("&Open");
    exit = &file->AddItem("E&xit");
    edit = &window->AddMenu("&Edit");
    process = &edit->AddItem("&Process");
    select = &edit->AddItem("&Select");
    // The semicolon keeps entries apart: two clicks would read "open;open;".
    open->SetOnClick([this] { log += "open;"; });
    exit->SetOnClick([this] { log += "exit;"; });
    process->SetOnClick([this] { log += "process;"; });
    select->SetOnClick([this] { log += "select;"; });
  }
  // The application outlives the test, but dialogs installed by a test are local to its body and
  // already gone here, so the pointer must not stay behind.
  void TearDown() override { test::App().SetDialogs(nullptr); }

  // Alt+<menu key>, then <item key> in the menu that opened; closes any popup left.
  void Accelerate(Qt::Key menuKey, Qt::Key itemKey) {
    QMainWindow* widget = window->Widget();
    QTest::keyClick(widget, menuKey, Qt::AltModifier);
    // Lets the menu open before the popup is looked up.
    QApplication::processEvents();
    // A disabled menu opens no popup; the item key is then not sent at all.
    if (QWidget* popup = QApplication::activePopupWidget()) {
      QTest::keyClick(popup, itemKey);
      QApplication::processEvents();
    }
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  std::unique_ptr<QtMainWindow> window;
  ui::Menu* file = nullptr;
  ui::Menu* edit = nullptr;
  ui::MenuItem* open = nullptr;
  ui::MenuItem* exit = nullptr;
  ui::MenuItem* process = nullptr;
  ui::MenuItem* select = nullptr;
  std::string log;
};

TEST_F(MenuTest, CaptionsKeepTheirAcceleratorMarks) {
  EXPECT_EQ(file->Caption(), "&File");
  EXPECT_EQ(exit->Caption(), "E&xit");
  EXPECT_EQ(edit->Caption(), "&Edit");
  EXPECT_EQ(select->Caption(), "&Select");
  EXPECT_TRUE(file->Enabled());
  EXPECT_TRUE(open->Enabled());
}

TEST_F(MenuTest, ClickRespectsItemAndMenuEnabledState) {
  // The window is not shown in this test, so Click has to work without a visible menu.
  open->Click();
  process->Click();
  EXPECT_EQ(log, "open;process;");

  log.clear();
  process->SetEnabled(false);
  process->Click();
  // The neighbour in the same menu still fires, so disabling one item does not affect the other.
  select->Click();
  EXPECT_EQ(log, "select;");
  EXPECT_FALSE(process->Enabled());

  // A disabled menu blocks its items but keeps their own state.
  log.clear();
  file->SetEnabled(false);
  open->Click();
  exit->Click();
  EXPECT_EQ(log, "");
  EXPECT_FALSE(file->Enabled());
  EXPECT_TRUE(open->Enabled());
  EXPECT_TRUE(edit->Enabled());

  // Enabling the menu alone is enough, since the item's own state was not touched.
  file->SetEnabled(true);
  open->Click();
  EXPECT_EQ(log, "open;");
}

TEST_F(MenuTest, AltAcceleratorsChooseItems) {
  window->Show();
  window->Widget()->activateWindow();
  // Shortcuts go to the active window only. Without this wait the keys could get lost, so failure
  // ends the test.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));

  // The keys are the letters after the ampersands, hence X and not E for "E&xit". The log is not
  // cleared in between, so each check also shows that no earlier item fired again.
  Accelerate(Qt::Key_F, Qt::Key_O);
  EXPECT_EQ(log, "open;");
  Accelerate(Qt::Key_E, Qt::Key_P);
  EXPECT_EQ(log, "open;process;");
  Accelerate(Qt::Key_E, Qt::Key_S);
  EXPECT_EQ(log, "open;process;select;");
  Accelerate(Qt::Key_F, Qt::Key_X);
  EXPECT_EQ(log, "open;process;select;exit;");
}

TEST_F(MenuTest, AcceleratorsDoNothingWhenDisabled) {
  window->Show();
  window->Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));

  file->SetEnabled(false);
  Accelerate(Qt::Key_F, Qt::Key_O);
  process->SetEnabled(false);
  Accelerate(Qt::Key_E, Qt::Key_P);
  EXPECT_EQ(log, "");
  // An enabled item in the same menu still answers, which proves that the empty log above does not
  // come from keys that never arrived.
  Accelerate(Qt::Key_E, Qt::Key_S);
  EXPECT_EQ(log, "select;");
}

TEST_F(MenuTest, ExceptionInCallbackIsShownAndTheLoopGoesOn) {
  ui::ScriptedDialogs dialogs;
  // Error boxes are collected here instead of opening a real modal box, which would wait for a
  // user.
  test::App().SetDialogs(&dialogs);
  // These callbacks replace the logging ones, so only "select;" can reach the log.
  open->SetOnClick([] { throw IoError("Rovodira.log", "Permission denied"); });
  process->SetOnClick([] { throw std::runtime_error("plain"); });

  open->Click();
  process->Click();
  select->Click();

  // Stops the test before the indexing below if a box is missing.
  ASSERT_EQ(dialogs.ErrorBoxes().size(), 2u);
  EXPECT_EQ(dialogs.ErrorBoxes()[0], "Rovodira.log: Permission denied");
  EXPECT_EQ(dialogs.ErrorBoxes()[1], "plain");
  EXPECT_EQ(log, "select;");
  EXPECT_EQ(&test::App().Dialogs(), &dialogs);
}

}  // namespace
}  // namespace tessaro
