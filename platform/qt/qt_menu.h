// Menus of the menu bar on Qt Widgets. A menu is disabled as a whole through
// its menu-bar entry, which then neither opens nor reacts to its accelerator.
#pragma once

#include <QAction>
#include <QMenu>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/ui.h"

namespace tessaro::qt {

class QtApplication;
class QtMenu;

class QtMenuItem final : public ui::MenuItem {
 public:
  QtMenuItem(QtApplication& app, QtMenu& menu, QAction* action);

  std::string Caption() const override;
  void SetEnabled(bool enabled) override;
  bool Enabled() const override;
  void SetOnClick(std::function<void()> onClick) override { onClick_ = std::move(onClick); }
  void Click() override;
  void SetShortcuts(const std::vector<std::string>& keys) override;
  void SetCaption(const std::string& caption) override;
  void SetVisible(bool visible) override;
  bool Visible() const override;

  QAction* Action() const { return action_; }

 private:
  QtApplication& app_;
  QtMenu& menu_;
  QAction* action_;  // owned by the QMenu
  std::function<void()> onClick_;
};

class QtMenu final : public ui::Menu {
 public:
  QtMenu(QtApplication& app, QMenu* menu);

  std::string Caption() const override;
  ui::MenuItem& AddItem(const std::string& caption) override;
  ui::Menu& AddSubmenu(const std::string& caption) override;
  void SetEnabled(bool enabled) override;
  bool Enabled() const override;

  QMenu* Widget() const { return menu_; }

 private:
  QtApplication& app_;
  QMenu* menu_;  // owned by the menu bar
  std::vector<std::unique_ptr<QtMenuItem>> items_;
  std::vector<std::unique_ptr<QtMenu>> submenus_;
};

}  // namespace tessaro::qt
