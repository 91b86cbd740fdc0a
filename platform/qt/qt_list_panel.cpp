#include "platform/qt/qt_list_panel.h"

#include <QFontDatabase>
#include <QScreen>
#include <algorithm>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>

#include "platform/qt/qt_application.h"

namespace tessaro::qt {

QtListPanel::QtListPanel(QtApplication& app, QListWidget* list) : app_(app), list_(list) {
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A line's number, piece number and mark, and a card's 80 characters, in view.
  const int frame = 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width() + 8;
  list_->setMinimumWidth(
      list_->fontMetrics().horizontalAdvance(QString(kLineCharacters, QChar('M'))) + frame);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->hide();
  // A line made current by the mouse or the arrow keys is chosen.
  QObject::connect(list_, &QListWidget::currentRowChanged, [this](int row) {
    if (onChosen_ && row >= 0) app_.RunGuarded([&] { onChosen_(row); });
  });
}

void QtListPanel::SetLines(const std::vector<std::string>& lines) {
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const std::string& line : lines) list_->addItem(QString::fromStdString(line));
}

std::vector<std::string> QtListPanel::Lines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < list_->count(); ++i) lines.push_back(list_->item(i)->text().toStdString());
  return lines;
}

void QtListPanel::SetVisible(bool visible) {
  // Shown beside the picture, the list widens the window by its own width
  // (as far as the screen allows), so that the picture keeps its room.
  QWidget* window = list_->window();
  if (visible && !list_->isVisible() && window != nullptr && window->isVisible()) {
    int width = window->width() + list_->minimumWidth();
    if (const QScreen* screen = window->screen())  // the right edge stays on the screen
      width = std::max(window->width(),
                       std::min(width, screen->availableGeometry().right() + 1 - window->x()));
    window->resize(width, window->height());
  }
  visible_ = visible;
  list_->setVisible(visible);
  // The width kept from an earlier run, as far as the picture keeps room.
  auto* splitter = qobject_cast<QSplitter*>(list_->parentWidget());
  if (visible && listWidth_ > list_->minimumWidth() && splitter != nullptr) {
    const QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int size : sizes) total += size;
    if (sizes.size() == 2 && total > listWidth_) splitter->setSizes({total - listWidth_, listWidth_});
  }
}

int QtListPanel::ListWidth() const { return visible_ ? list_->width() : listWidth_; }

void QtListPanel::SelectLine(int32_t index) {
  const QSignalBlocker quiet(list_);
  if (index < 0 || index >= list_->count()) {
    list_->clearSelection();
    list_->setCurrentRow(-1);
    return;
  }
  list_->setCurrentRow(index);
  list_->scrollToItem(list_->item(index));
}

int32_t QtListPanel::SelectedLine() const {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  return chosen.isEmpty() ? -1 : list_->row(chosen.first());
}

}  // namespace tessaro::qt
