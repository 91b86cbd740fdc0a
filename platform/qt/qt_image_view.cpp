#include "platform/qt/qt_image_view.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>

#include "base/errors.h"
#include "platform/qt/colour_convert.h"
#include "platform/qt/qt_application.h"

namespace tessaro::qt {

class ImageWidget final : public QWidget {
 public:
  explicit ImageWidget(QWidget* parent) : QWidget(parent) {}

  QImage& Picture() { return picture_; }
  const QImage& Picture() const { return picture_; }
  std::function<void(QMouseEvent*)> onPress;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, picture_);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (onPress) onPress(event);
  }

 private:
  QImage picture_;
};

QtImageView::QtImageView(QtApplication& app, QScrollArea* scrollArea)
    : app_(app), scrollArea_(scrollArea), widget_(new ImageWidget(scrollArea)) {
  scrollArea_->setWidgetResizable(false);
  scrollArea_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scrollArea_->setWidget(widget_);
  SetSize(kInitialWidth, kInitialHeight);
  widget_->onPress = [this](QMouseEvent* event) {
    ui::MouseButton button;
    switch (event->button()) {
      case Qt::LeftButton:
        button = ui::MouseButton::Left;
        break;
      case Qt::RightButton:
        button = ui::MouseButton::Right;
        break;
      case Qt::MiddleButton:
        button = ui::MouseButton::Middle;
        break;
      default:
        return;
    }
    // The widget's own coordinates are the picture's pixels: the picture
    // sits unscaled at its top left corner, and scrolling moves the widget.
    const QPointF at = event->position();
    MousePressed(button, static_cast<int32_t>(std::floor(at.x())),
                 static_cast<int32_t>(std::floor(at.y())));
  };
}

void QtImageView::MousePressed(ui::MouseButton button, int32_t x, int32_t y) {
  if (!onMouseDown_) return;
  app_.RunGuarded([&] { onMouseDown_(button, x, y); });
}

void QtImageView::SetSize(int32_t width, int32_t height) {
  widget_->resize(std::max(width, 0), std::max(height, 0));
}

int32_t QtImageView::Width() const { return widget_->width(); }

int32_t QtImageView::Height() const { return widget_->height(); }

void QtImageView::ShowRaster(const Raster& picture) {
  widget_->Picture() = ToQImage(picture);
  widget_->update();
}

void QtImageView::LoadPicture(const std::string& fileName) {
  QImageReader reader(QString::fromStdString(fileName));
  QImage loaded;
  if (!reader.read(&loaded)) throw IoError(fileName, reader.errorString().toStdString());
  widget_->Picture() = loaded.convertToFormat(QImage::Format_RGB32);
  widget_->update();
}

void QtImageView::SetPixel(int32_t x, int32_t y, Colour colour) {
  QImage& picture = widget_->Picture();
  if (!picture.valid(x, y)) return;
  picture.setPixel(x, y, ToQRgb(colour));
  widget_->update(x, y, 1, 1);
}

Raster QtImageView::Picture() const { return ToRaster(widget_->Picture()); }

void QtImageView::SetCursor(ui::ImageCursor cursor) {
  cursor_ = cursor;
  if (cursor == ui::ImageCursor::HandPoint)
    widget_->setCursor(Qt::PointingHandCursor);
  else
    widget_->unsetCursor();
}

QWidget* QtImageView::Widget() const { return widget_; }

}  // namespace tessaro::qt
