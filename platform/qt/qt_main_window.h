// The main window on Qt Widgets: a QMainWindow with a menu bar, a panel of
// height 41 at the top holding the status field at (8, 8, 673 x 24) at the
// design size (it grows with the window), and the image control in a scroll
// area below it, with the list of cards read beside it when shown (wide
// enough for a card's 80 characters and its marks). The busy indicator (a bar running to and fro) lies
// over the right end of the status field while work runs; Esc anywhere in
// the window is the cancel key. Starts at left 261, top 117,
// 700 x 505 (Qt's size, inside the window manager's frame), hidden until Show.
#pragma once

#include <QMainWindow>
#include <QProgressBar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_image_view.h"
#include "platform/qt/qt_list_panel.h"
#include "platform/qt/qt_menu.h"
#include "platform/qt/qt_status_field.h"
#include "window/ui.h"

namespace tessaro::qt {

class QtApplication;

class QtMainWindow final : public ui::MainWindow {
 public:
  static constexpr ui::Bounds kInitialBounds{261, 117, 700, 505};
  static constexpr int kPanelHeight = 41;

  explicit QtMainWindow(QtApplication& app);
  ~QtMainWindow() override;

  void SetCaption(const std::string& caption) override;
  std::string Caption() const override;
  void SetBounds(const ui::Bounds& bounds) override;
  ui::Bounds GetBounds() const override;
  std::optional<ui::Bounds> ScreenArea() const override;
  // Qt's saved geometry of the window and state of the splitter, in Base64,
  // joined by a space.
  std::string Layout() const override;
  void RestoreLayout(const std::string& layout) override;
  void Show() override;
  void Close() override;
  void Repaint() override;
  // Busy: the window's cursor becomes the hourglass (widgets with a cursor of
  // their own keep theirs) and pending paint and window-system events are
  // handled at once so it shows before the work starts; user input waits.
  void SetCursor(ui::WindowCursor cursor) override;
  ui::WindowCursor Cursor() const override { return cursor_; }

  void ShowBusy(bool busy) override;
  bool BusyShown() const override { return busy_; }
  void SetOnCancel(std::function<void()> onCancel) override { onCancel_ = std::move(onCancel); }
  void SetOnFileDropped(std::function<void(const std::string&)> onDrop) override;
  void SetOnTyped(std::function<bool(const std::string&)> onTyped) override;
  ui::Menu& AddMenu(const std::string& caption) override;
  ui::ImageView& Image() override { return *image_; }
  ui::StatusField& Status() override { return *status_; }
  ui::ListPanel& CardList() override { return *cardList_; }
  QtListPanel& QtCardList() { return *cardList_; }

  QMainWindow* Widget() const { return window_.get(); }
  QtImageView& QtImage() { return *image_; }
  QtStatusField& QtStatus() { return *status_; }

 private:
  QtApplication& app_;
  std::unique_ptr<QMainWindow> window_;  // owns every widget below
  std::unique_ptr<QObject> dropFilter_;
  std::unique_ptr<QObject> typingFilter_;
  std::vector<std::unique_ptr<QtMenu>> menus_;
  std::unique_ptr<QtImageView> image_;
  std::unique_ptr<QtStatusField> status_;
  std::unique_ptr<QtListPanel> cardList_;
  ui::WindowCursor cursor_ = ui::WindowCursor::Default;
  QProgressBar* busyBar_ = nullptr;  // owned by the panel
  bool busy_ = false;
  std::function<void()> onCancel_;
};

}  // namespace tessaro::qt
