// The list of text lines beside the picture on Qt Widgets: a QListWidget in
// a fixed-pitch font, hidden until shown, at least kLineCharacters wide.
#pragma once

#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

#include "window/ui.h"

namespace tessaro::qt {

class QtApplication;

class QtListPanel final : public ui::ListPanel {
 public:
  // Characters a line shows without scrolling: the window's card line (its
  // place, piece number and mark, 14 characters) and a card's 80 columns.
  static constexpr int kLineCharacters = 14 + 80;

  // Sets up `list` (owned by its Qt parent).
  QtListPanel(QtApplication& app, QListWidget* list);

  void SetLines(const std::vector<std::string>& lines) override;
  std::vector<std::string> Lines() const override;
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  // The list's width beside the picture: as shown, else as it will be shown
  // (a width kept from an earlier run; 0: its least).
  int ListWidth() const;
  void SetListWidth(int width) { listWidth_ = width; }
  void SelectLine(int32_t index) override;
  int32_t SelectedLine() const override;
  void SetOnLineChosen(std::function<void(int32_t)> onChosen) override {
    onChosen_ = std::move(onChosen);
  }

  QListWidget* Widget() const { return list_; }

 private:
  QtApplication& app_;
  QListWidget* list_;
  bool visible_ = false;  // the program's wish, also while the window is hidden
  int listWidth_ = 0;
  std::function<void(int32_t)> onChosen_;
};

}  // namespace tessaro::qt
