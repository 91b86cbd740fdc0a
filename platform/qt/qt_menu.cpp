/*
 * Puts QMenu and QAction objects behind the program's own menu interface. A menu creates its items
 * and submenus on request and keeps their wrappers, while Qt owns the underlying objects. A user's
 * choice and a Click from the program both end in the action's triggered signal, which runs the
 * item's handler through RunGuarded.
 */
#include "platform/qt/qt_menu.h"

#include <QKeySequence>

#include "platform/qt/qt_application.h"

namespace tessaro::qt {

QtMenuItem::QtMenuItem(QtApplication& app, QtMenu& menu, QAction* action)
    : app_(app), menu_(menu), action_(action) {
  // The handler is read when the signal fires, so SetOnClick may come later or replace it.
  QObject::connect(action_, &QAction::triggered, [this] { app_.RunGuarded(onClick_); });
}

std::string QtMenuItem::Caption() const { return action_->text().toStdString(); }

void QtMenuItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

bool QtMenuItem::Enabled() const { return action_->isEnabled(); }

void QtMenuItem::Click() {
  // An item's own flag stays set when its menu is disabled, so the menu must be asked too.
  if (Enabled() && menu_.Enabled()) action_->trigger();
}

void QtMenuItem::SetShortcuts(const std::vector<std::string>& keys) {
  QList<QKeySequence> sequences;
  for (const std::string& key : keys)
    sequences << QKeySequence::fromString(QString::fromStdString(key), QKeySequence::PortableText);
  action_->setShortcuts(sequences);
}

void QtMenuItem::SetCaption(const std::string& caption) {
  action_->setText(QString::fromStdString(caption));
}

void QtMenuItem::SetVisible(bool visible) { action_->setVisible(visible); }

bool QtMenuItem::Visible() const { return action_->isVisible(); }

QtMenu::QtMenu(QtApplication& app, QMenu* menu) : app_(app), menu_(menu) {}

std::string QtMenu::Caption() const { return menu_->title().toStdString(); }

ui::MenuItem& QtMenu::AddItem(const std::string& caption) {
  QAction* action = menu_->addAction(QString::fromStdString(caption));
  // Held by pointer, so the returned reference and the item's captured address stay valid when the
  // vector grows.
  items_.push_back(std::make_unique<QtMenuItem>(app_, *this, action));
  return *items_.back();
}

ui::Menu& QtMenu::AddSubmenu(const std::string& caption) {
  QMenu* menu = menu_->addMenu(QString::fromStdString(caption));
  submenus_.push_back(std::make_unique<QtMenu>(app_, menu));
  return *submenus_.back();
}

void QtMenu::SetEnabled(bool enabled) { menu_->menuAction()->setEnabled(enabled); }

bool QtMenu::Enabled() const { return menu_->menuAction()->isEnabled(); }

}  // namespace tessaro::qt
