// The image control on Qt Widgets: a widget that paints its picture unscaled
// at its top left corner, inside a scroll area. The picture is kept as a
// Format_RGB32 QImage so that setting one pixel repaints one pixel.
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <string>

#include "window/ui.h"

namespace tessaro::qt {

class QtApplication;
class ImageWidget;

class QtImageView final : public ui::ImageView {
 public:
  static constexpr int32_t kInitialWidth = 692;
  static constexpr int32_t kInitialHeight = 417;

  // Creates the picture widget inside `scrollArea` (owned by its Qt parent).
  QtImageView(QtApplication& app, QScrollArea* scrollArea);

  void SetSize(int32_t width, int32_t height) override;
  int32_t Width() const override;
  int32_t Height() const override;
  void ShowRaster(const Raster& picture) override;
  void LoadPicture(const std::string& fileName) override;
  void SetPixel(int32_t x, int32_t y, Colour colour) override;
  Raster Picture() const override;
  void SetCursor(ui::ImageCursor cursor) override;
  ui::ImageCursor Cursor() const override { return cursor_; }
  void SetOnMouseDown(MouseDownHandler onMouseDown) override {
    onMouseDown_ = std::move(onMouseDown);
  }

  QWidget* Widget() const;
  QScrollArea* ScrollArea() const { return scrollArea_; }

 private:
  void MousePressed(ui::MouseButton button, int32_t x, int32_t y);

  QtApplication& app_;
  QScrollArea* scrollArea_;
  ImageWidget* widget_;  // owned by the scroll area
  ui::ImageCursor cursor_ = ui::ImageCursor::Default;
  MouseDownHandler onMouseDown_;
};

}  // namespace tessaro::qt
