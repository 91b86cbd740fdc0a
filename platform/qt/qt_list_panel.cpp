#include "platform/qt/qt_list_panel.h"

#include <QFontDatabase>
#include <QSignalBlocker>

#include "platform/qt/qt_application.h"

namespace tessaro::qt {

QtListPanel::QtListPanel(QtApplication& app, QListWidget* list) : app_(app), list_(list) {
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->hide();
  QObject::connect(list_, &QListWidget::itemClicked, [this](QListWidgetItem* item) {
    if (onChosen_) {
      const int32_t row = list_->row(item);
      app_.RunGuarded([&] { onChosen_(row); });
    }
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
  visible_ = visible;
  list_->setVisible(visible);
}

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
