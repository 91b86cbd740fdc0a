#include "platform/qt/qt_main_window.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/qt/qt_application.h"

namespace tessaro::qt {

QtMainWindow::QtMainWindow(QtApplication& app)
    : app_(app), window_(std::make_unique<QMainWindow>()) {
  auto* central = new QWidget(window_.get());
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* panel = new QFrame(central);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setFixedHeight(kPanelHeight);
  auto* edit = new QLineEdit(panel);
  edit->setGeometry(8, 8, 673, 24);
  layout->addWidget(panel);

  auto* scrollArea = new QScrollArea(central);
  scrollArea->setFrameShape(QFrame::NoFrame);
  scrollArea->setBackgroundRole(QPalette::Window);
  layout->addWidget(scrollArea, 1);

  window_->setCentralWidget(central);
  status_ = std::make_unique<QtStatusField>(edit);
  image_ = std::make_unique<QtImageView>(app_, scrollArea);
  SetBounds(kInitialBounds);
}

QtMainWindow::~QtMainWindow() {
  // The wrappers only point into the widget tree; drop them first.
  status_.reset();
  image_.reset();
  menus_.clear();
  window_.reset();
}

void QtMainWindow::SetCaption(const std::string& caption) {
  window_->setWindowTitle(QString::fromStdString(caption));
}

std::string QtMainWindow::Caption() const { return window_->windowTitle().toStdString(); }

void QtMainWindow::SetBounds(const ui::Bounds& bounds) {
  window_->move(bounds.left, bounds.top);
  window_->resize(bounds.width, bounds.height);
}

ui::Bounds QtMainWindow::GetBounds() const {
  return {window_->x(), window_->y(), window_->width(), window_->height()};
}

void QtMainWindow::Show() { window_->show(); }

void QtMainWindow::Close() { window_->close(); }

void QtMainWindow::Repaint() { window_->repaint(); }

void QtMainWindow::SetCursor(ui::WindowCursor cursor) {
  cursor_ = cursor;
  if (cursor == ui::WindowCursor::Busy) {
    window_->setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } else {
    window_->unsetCursor();
  }
}

ui::Menu& QtMainWindow::AddMenu(const std::string& caption) {
  QMenu* menu = window_->menuBar()->addMenu(QString::fromStdString(caption));
  menus_.push_back(std::make_unique<QtMenu>(app_, menu));
  return *menus_.back();
}

}  // namespace tessaro::qt
