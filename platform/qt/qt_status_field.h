// The status field on Qt Widgets: a read-only QLineEdit in a bold font of
// 16 pixels (the application's default family).
#pragma once

#include <QLineEdit>
#include <string>

#include "window/ui.h"

namespace tessaro::qt {

class QtStatusField final : public ui::StatusField {
 public:
  static constexpr int32_t kMaxLength = 72;
  static constexpr int kFontPixelSize = 16;

  // Sets up `edit` (owned by its Qt parent).
  explicit QtStatusField(QLineEdit* edit);

  void SetText(const std::string& text) override;
  std::string Text() const override;
  void SetFontColour(Colour colour) override;
  Colour FontColour() const override { return colour_; }
  void SetEnabled(bool enabled) override;
  bool Enabled() const override;
  int32_t MaxLength() const override { return kMaxLength; }

  QLineEdit* Widget() const { return edit_; }

 private:
  QLineEdit* edit_;
  Colour colour_ = kBlack;
};

}  // namespace tessaro::qt
