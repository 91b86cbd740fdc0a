#include "platform/qt/qt_main_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QUrl>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/qt/qt_application.h"

namespace tessaro::qt {

namespace {

// The status field's margins in the panel: at the design width (700) it is
// 673 wide; it grows and shrinks with the window.
constexpr QMargins kStatusMargins{7, 7, 18, 8};  // inside the panel's 1-pixel frame
// The busy indicator over the right end of the status field: wide enough to
// show it moves, short enough to leave most of the text in view.
constexpr QSize kBusyBarSize{120, 16};
constexpr QMargins kBusyBarMargins{0, 4, 4, 4};

// Takes drags of local files over the window and hands the first one on.
class DropFilter final : public QObject {
 public:
  DropFilter(QtApplication& app, std::function<void(const std::string&)> onDrop)
      : app_(app), onDrop_(std::move(onDrop)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragEnter) {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (!FirstFile(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString file = FirstFile(drop->mimeData());
      if (file.isEmpty()) return true;
      drop->acceptProposedAction();
      app_.RunGuarded([&] { onDrop_(file.toStdString()); });
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static QString FirstFile(const QMimeData* data) {
    if (data == nullptr) return {};
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) return url.toLocalFile();
    return {};
  }

  QtApplication& app_;
  std::function<void(const std::string&)> onDrop_;
};

// Hands printable text typed in the window (and Enter) to the program before
// the focused widget sees it. Watches the whole application: the key goes to
// whichever widget of the window has the focus.
class TypingFilter final : public QObject {
 public:
  TypingFilter(QtApplication& app, QWidget* window, std::function<bool(const std::string&)> onTyped)
      : app_(app), window_(window), onTyped_(std::move(onTyped)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != window_ || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget())
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    std::string text;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      text = "\r";
    } else {
      const QString typed = key->text();
      if (typed.size() != 1 || !typed[0].isPrint()) return false;
      text = typed.toStdString();
    }
    bool taken = false;
    app_.RunGuarded([&] { taken = onTyped_(text); });
    return taken;
  }

 private:
  QtApplication& app_;
  QWidget* window_;
  std::function<bool(const std::string&)> onTyped_;
};

}  // namespace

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
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->setContentsMargins(kStatusMargins);
  auto* edit = new QLineEdit(panel);
  edit->setFixedHeight(24);
  panelLayout->addWidget(edit);
  layout->addWidget(panel);
  auto* busyLayout = new QHBoxLayout(edit);  // the bar lies on the field's right end
  busyLayout->setContentsMargins(kBusyBarMargins);
  busyLayout->addStretch(1);
  busyBar_ = new QProgressBar(edit);
  busyBar_->setFixedSize(kBusyBarSize);
  busyLayout->addWidget(busyBar_);
  busyBar_->setRange(0, 0);  // no known end: the bar runs to and fro
  busyBar_->setTextVisible(false);
  busyBar_->hide();
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), window_.get());
  cancel->setContext(Qt::WindowShortcut);
  QObject::connect(cancel, &QShortcut::activated, [this] {
    if (onCancel_) app_.RunGuarded(onCancel_);
  });

  // The picture and, beside it, the list of cards read (hidden until used).
  auto* splitter = new QSplitter(Qt::Horizontal, central);
  splitter->setChildrenCollapsible(false);
  auto* scrollArea = new QScrollArea(splitter);
  scrollArea->setFrameShape(QFrame::NoFrame);
  scrollArea->setBackgroundRole(QPalette::Window);
  auto* list = new QListWidget(splitter);
  splitter->addWidget(scrollArea);
  splitter->addWidget(list);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  layout->addWidget(splitter, 1);

  window_->setCentralWidget(central);
  status_ = std::make_unique<QtStatusField>(edit);
  image_ = std::make_unique<QtImageView>(app_, scrollArea);
  cardList_ = std::make_unique<QtListPanel>(app_, list);
  SetBounds(kInitialBounds);
}

QtMainWindow::~QtMainWindow() {
  // The wrappers only point into the widget tree; drop them first.
  if (typingFilter_) QCoreApplication::instance()->removeEventFilter(typingFilter_.get());
  if (dropFilter_) window_->removeEventFilter(dropFilter_.get());
  status_.reset();
  image_.reset();
  cardList_.reset();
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

std::optional<ui::Bounds> QtMainWindow::ScreenArea() const {
  const QScreen* screen = window_->screen();
  if (screen == nullptr) return std::nullopt;
  const QRect area = screen->availableGeometry();
  return ui::Bounds{area.x(), area.y(), area.width(), area.height()};
}

std::string QtMainWindow::Layout() const {
  return window_->saveGeometry().toBase64().toStdString() + ' ' +
         std::to_string(cardList_->ListWidth());
}

void QtMainWindow::RestoreLayout(const std::string& layout) {
  const QList<QByteArray> parts = QByteArray::fromStdString(layout).split(' ');
  if (parts.size() != 2) return;
  const QByteArray geometry = QByteArray::fromBase64(parts[0]);
  bool number = false;
  const int listWidth = parts[1].toInt(&number);
  if (geometry.isEmpty() || !number) return;
  // Qt moves a place that lies off every screen back onto one.
  window_->restoreGeometry(geometry);
  cardList_->SetListWidth(listWidth);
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

void QtMainWindow::ShowBusy(bool busy) {
  busy_ = busy;
  busyBar_->setVisible(busy);
}

void QtMainWindow::SetOnFileDropped(std::function<void(const std::string&)> onDrop) {
  if (dropFilter_) window_->removeEventFilter(dropFilter_.get());
  dropFilter_ = std::make_unique<DropFilter>(app_, std::move(onDrop));
  window_->setAcceptDrops(true);
  window_->installEventFilter(dropFilter_.get());
}

void QtMainWindow::SetOnTyped(std::function<bool(const std::string&)> onTyped) {
  if (typingFilter_) QCoreApplication::instance()->removeEventFilter(typingFilter_.get());
  typingFilter_ = std::make_unique<TypingFilter>(app_, window_.get(), std::move(onTyped));
  QCoreApplication::instance()->installEventFilter(typingFilter_.get());
}

ui::Menu& QtMainWindow::AddMenu(const std::string& caption) {
  QMenu* menu = window_->menuBar()->addMenu(QString::fromStdString(caption));
  menus_.push_back(std::make_unique<QtMenu>(app_, menu));
  return *menus_.back();
}

}  // namespace tessaro::qt
