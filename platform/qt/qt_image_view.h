// The image control on Qt Widgets: a widget inside a scroll area that paints
// its picture at the zoom. The picture is one of: a QImage (from a raster or
// a file), a proper scan kept at one bit per pixel, or a drawing of outlines
// on a white page. Dots set with SetPixel and a card's marks (painted as
// vectors at the zoom, only those in the part being painted) lie over it. Nothing page-sized in
// colour is kept: below 100 % the picture is painted from a copy made once at
// the scale shown; from 100 % up only the part being painted is converted.
#pragma once

#include <QPointF>
#include <QScrollArea>
#include <QWidget>
#include <memory>
#include <optional>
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
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void ShowRaster(const Raster& picture) override;
  void ShowPicture(std::shared_ptr<const Raster> picture) override;
  void LoadPicture(const std::string& fileName) override;
  void ShowScan(const Scan& scan) override;
  void ShowDrawing(VectorDrawing drawing) override;
  void SetPixel(int32_t x, int32_t y, Colour colour) override;
  void SetMarks(CardMarks marks) override;
  const CardMarks& Marks() const override;
  Raster Picture() const override;
  void SetCursor(ui::ImageCursor cursor) override;
  ui::ImageCursor Cursor() const override { return cursor_; }
  void SetOnMouseDown(MouseDownHandler onMouseDown) override {
    onMouseDown_ = std::move(onMouseDown);
  }
  void SetZoom(double zoom) override;
  double Zoom() const override { return zoom_; }
  int32_t ViewWidth() const override;
  int32_t ViewHeight() const override;
  void ScrollTo(int32_t x, int32_t y) override;
  void SetOnWheelZoom(WheelZoomHandler onWheelZoom) override {
    onWheelZoom_ = std::move(onWheelZoom);
  }

  QWidget* Widget() const;
  QScrollArea* ScrollArea() const { return scrollArea_; }

 private:
  void MousePressed(ui::MouseButton button, int32_t x, int32_t y);
  void Resize();

  QtApplication& app_;
  QScrollArea* scrollArea_;
  ImageWidget* widget_;  // owned by the scroll area
  int32_t width_ = 0;
  int32_t height_ = 0;
  double zoom_ = 1.0;
  ui::ImageCursor cursor_ = ui::ImageCursor::Default;
  MouseDownHandler onMouseDown_;
  WheelZoomHandler onWheelZoom_;
  std::optional<QPointF> wheelAt_;  // the pointer, in the widget, while the handler runs
};

}  // namespace tessaro::qt
