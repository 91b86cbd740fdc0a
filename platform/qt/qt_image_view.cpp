#include "platform/qt/qt_image_view.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainterPath>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "base/errors.h"
#include "drawing/mark_painting.h"
#include "platform/qt/colour_convert.h"
#include "platform/qt/qt_application.h"
#include "window/zoom.h"

namespace tessaro::qt {

namespace {

// One notch of a mouse wheel, in Qt's eighths of a degree.
constexpr int kWheelNotch = 120;

// Pictures of more pixels are sampled down before they are smoothed.
constexpr int64_t kSmoothPixels = 4'000'000;

// Characters smaller than this many screen pixels are not drawn.
constexpr double kLeastLabelPixels = 4.0;

int32_t Scaled(int32_t pixels, double zoom) {
  return static_cast<int32_t>(std::ceil(pixels * zoom - 1e-9));
}

// The scan at a scale below 1 in grey: each screen pixel the share of white
// among the scan pixels it covers (one pass over the scan, no colour copy).
// The scan columns of a screen column are a run of each row, whose black
// pixels the bitmap counts.
QImage ScaledScan(const Bitmap& scan, double zoom) {
  const int32_t w = scan.Width(), h = scan.Height();
  const int32_t sw = std::max(Scaled(w, zoom), 1), sh = std::max(Scaled(h, zoom), 1);
  // Screen column c covers scan columns begin[c] <= x < end[c] (none: equal).
  std::vector<int32_t> begin(static_cast<size_t>(sw), 0), end(static_cast<size_t>(sw), 0);
  for (int32_t x = w - 1; x >= 0; --x) {
    const auto c = static_cast<size_t>(std::min(static_cast<int32_t>(x * zoom), sw - 1));
    if (end[c] == 0) end[c] = x + 1;
    begin[c] = x;
  }
  QImage out(sw, sh, QImage::Format_Grayscale8);
  out.fill(0);
  std::vector<int64_t> white(static_cast<size_t>(sw), 0);
  int32_t rows = 0;
  int32_t current = 0;
  const auto flush = [&] {
    uchar* line = out.scanLine(current);
    for (size_t c = 0; c < static_cast<size_t>(sw); ++c) {
      const int64_t area = int64_t{end[c] - begin[c]} * rows;
      line[c] = area == 0 ? 0 : static_cast<uchar>(255 * white[c] / area);
    }
    std::fill(white.begin(), white.end(), 0);
    rows = 0;
  };
  // A page-sized scan far below 100 %: about four of the rows each screen
  // row covers are counted, so that the window's thread never counts them
  // all (a 600-dpi page has 65 million pixels).
  const int32_t rowStep =
      int64_t{w} * h > kSmoothPixels ? std::max(1, static_cast<int32_t>(1.0 / (4.0 * zoom))) : 1;
  for (int32_t y = 0; y < h; y += rowStep) {
    const int32_t target = std::min(static_cast<int32_t>(y * zoom), sh - 1);
    if (target != current) {
      flush();
      current = target;
    }
    for (size_t c = 0; c < static_cast<size_t>(sw); ++c)
      white[c] += end[c] - begin[c] - scan.BlackCount(y, begin[c], end[c]);
    ++rows;
  }
  flush();
  return out;
}

// A picture below 100 %, smoothed. A page-sized one is first sampled down
// to twice the size shown (only the pixels sampled are touched), so that the
// window's thread never filters every pixel of it; from 50 % up it is
// sampled alone.
QImage ScaledImage(const QImage& image, double zoom) {
  const int tw = std::max(Scaled(image.width(), zoom), 1);
  const int th = std::max(Scaled(image.height(), zoom), 1);
  if (static_cast<int64_t>(image.width()) * image.height() <= kSmoothPixels)
    return image.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (zoom >= 0.5) return image.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return image.scaled(2 * tw, 2 * th, Qt::IgnoreAspectRatio, Qt::FastTransformation)
      .scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Scan pixels x0 <= x < x1, y0 <= y < y1 in colour, black and white.
QImage ScanPart(const Bitmap& scan, const QRect& part) {
  QImage out(part.width(), part.height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < part.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int32_t x = 0; x < part.width(); ++x)
      line[x] = scan.Pixel(part.x() + x, part.y() + y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  }
  return out;
}

}  // namespace

class ImageWidget final : public QWidget {
 public:
  enum class Kind { None, Image, Scan, Drawing };

  explicit ImageWidget(QWidget* parent) : QWidget(parent) {}

  void SetImage(QImage image) {
    kind_ = image.isNull() ? Kind::None : Kind::Image;
    image_ = std::move(image);
    scan_ = Bitmap();
    drawing_ = VectorDrawing();
    polylines_.clear();
    NewPicture();
  }

  // The scan's picture, black and white.
  void SetScan(Bitmap scan) {
    kind_ = scan.Empty() ? Kind::None : Kind::Scan;
    image_ = QImage();
    scan_ = std::move(scan);
    drawing_ = VectorDrawing();
    polylines_.clear();
    NewPicture();
  }

  void SetDrawing(VectorDrawing drawing) {
    kind_ = Kind::Drawing;
    image_ = QImage();
    scan_ = Bitmap();
    polylines_.clear();
    polylines_.reserve(drawing.strokes.size());
    for (const Stroke& stroke : drawing.strokes) {
      QPolygon polygon;
      polygon.reserve(static_cast<qsizetype>(stroke.points.size()));
      for (const IntPoint& p : stroke.points) polygon << QPoint(p.x, p.y);
      polylines_.push_back({QColor::fromRgb(ToQRgb(stroke.colour)), std::move(polygon)});
    }
    drawing_ = std::move(drawing);
    NewPicture();
  }

  int32_t PictureWidth() const {
    return kind_ == Kind::Drawing ? drawing_.width
           : kind_ == Kind::Scan  ? scan_.Width()
                                  : image_.width();
  }
  int32_t PictureHeight() const {
    return kind_ == Kind::Drawing ? drawing_.height
           : kind_ == Kind::Scan  ? scan_.Height()
                                  : image_.height();
  }

  void SetDot(int32_t x, int32_t y, Colour colour) {
    if (kind_ == Kind::None || x < 0 || y < 0 || x >= PictureWidth() || y >= PictureHeight())
      return;
    dots_[Key(x, y)] = colour;
    const int32_t size = std::max(Scaled(1, zoom_), 1);
    update(static_cast<int>(x * zoom_), static_cast<int>(y * zoom_), size + 1, size + 1);
  }

  Raster Picture() const {
    Raster raster;
    if (kind_ == Kind::Image) raster = ToRaster(image_);
    if (kind_ == Kind::Scan) {
      raster.SetSize(scan_.Width(), scan_.Height());
      for (int32_t y = 0; y < scan_.Height(); ++y)
        for (int32_t x = 0; x < scan_.Width(); ++x)
          if (scan_.Pixel(x, y)) raster.SetPixel(x, y, kBlack);
    }
    if (kind_ == Kind::Drawing) raster = drawing_.Render();
    for (const auto& [key, colour] : dots_)
      raster.SetPixel(static_cast<int32_t>(key % kKeyWidth), static_cast<int32_t>(key / kKeyWidth),
                      colour);
    RasterPicture withMarks;
    withMarks.ShowRaster(raster);
    DrawCardMarks(marks_, withMarks);
    return withMarks.Picture();
  }

  void SetMarks(CardMarks marks) {
    if (kind_ == Kind::None) marks = CardMarks();
    if (marks_.Empty() && marks.Empty()) return;
    marks_ = std::move(marks);
    update();
  }
  const CardMarks& Marks() const { return marks_; }

  void SetZoom(double zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    scaled_ = QImage();
    update();
  }

  std::function<void(QMouseEvent*)> onPress;
  std::function<void(int32_t, QPointF)> onWheelZoom;  // steps, the pointer

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (kind_ == Kind::None) return;
    QPainter painter(this);
    const QRect shown =
        QRect(0, 0, Scaled(PictureWidth(), zoom_), Scaled(PictureHeight(), zoom_)) & event->rect();
    if (shown.isEmpty()) return;
    painter.setClipRect(shown);
    if (kind_ == Kind::Drawing) {
      PaintDrawing(painter, shown);
    } else if (zoom_ < 1.0) {
      if (scaled_.isNull()) {
        scaled_ = kind_ == Kind::Scan ? ScaledScan(scan_, zoom_) : ScaledImage(image_, zoom_);
      }
      painter.drawImage(0, 0, scaled_);
    } else {
      // Only the scan pixels under the exposed area, one colour copy of those.
      const QRect source =
          QRect(static_cast<int>(shown.x() / zoom_), static_cast<int>(shown.y() / zoom_),
                static_cast<int>(shown.width() / zoom_) + 2,
                static_cast<int>(shown.height() / zoom_) + 2) &
          QRect(0, 0, PictureWidth(), PictureHeight());
      const QImage part = kind_ == Kind::Scan
                              ? ScanPart(scan_, source)
                              : image_.copy(source).convertToFormat(QImage::Format_RGB32);
      painter.drawImage(QRectF(source.x() * zoom_, source.y() * zoom_, source.width() * zoom_,
                               source.height() * zoom_),
                        part);
    }
    PaintDots(painter, shown);
    PaintMarks(painter, shown);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (onPress) onPress(event);
  }

  void wheelEvent(QWheelEvent* event) override {
    if (!(event->modifiers() & Qt::ControlModifier) || !onWheelZoom) {
      event->ignore();  // the scroll area scrolls
      return;
    }
    wheel_ += event->angleDelta().y();
    const int32_t steps = wheel_ / kWheelNotch;
    wheel_ -= steps * kWheelNotch;
    if (steps != 0) onWheelZoom(steps, event->position());
    event->accept();
  }

 private:
  static constexpr int64_t kKeyWidth = int64_t{1} << 31;
  static int64_t Key(int32_t x, int32_t y) { return int64_t{y} * kKeyWidth + x; }

  struct Polyline {
    QColor colour;
    QPolygon points;
  };

  void NewPicture() {
    dots_.clear();
    marks_ = CardMarks();
    scaled_ = QImage();
    update();
  }

  void PaintDrawing(QPainter& painter, const QRect& shown) {
    painter.fillRect(shown, QColor::fromRgb(ToQRgb(drawing_.background)));
    painter.save();
    painter.scale(zoom_, zoom_);
    painter.translate(0.5, 0.5);  // lines through pixel centres
    for (const Polyline& line : polylines_) {
      painter.setPen(QPen(line.colour, 0));  // cosmetic: one screen pixel wide
      if (line.points.size() == 1)
        painter.drawPoint(line.points.front());
      else
        painter.drawPolyline(line.points);
    }
    painter.restore();
  }

  void PaintDots(QPainter& painter, const QRect& shown) {
    const double size = std::max(zoom_, 1.0);
    for (const auto& [key, colour] : dots_) {
      const double x = static_cast<double>(key % kKeyWidth) * zoom_;
      const double y = static_cast<double>(key / kKeyWidth) * zoom_;
      const QRectF dot(x, y, size, size);
      if (dot.intersects(shown)) painter.fillRect(dot, QColor::fromRgb(ToQRgb(colour)));
    }
  }

  // The marks as the raster drawing sets their pixels: a square of a picture
  // pixel for each dot and each arm pixel of a cross, the frames as lines
  // through pixel centres, one screen pixel wide at any zoom.
  void PaintMarks(QPainter& painter, const QRect& shown) {
    if (marks_.Empty()) return;
    const double size = std::max(zoom_, 1.0);
    const QRectF area = QRectF(shown).adjusted(-size * (kPunchedMarkArm + 1),
                                               -size * (kPunchedMarkArm + 1),
                                               size * (kPunchedMarkArm + 1),
                                               size * (kPunchedMarkArm + 1));
    const QColor dotColour = QColor::fromRgb(ToQRgb(marks_.dotColour));
    const auto pixel = [&](int32_t x, int32_t y) {
      if (x < 0 || y < 0 || x >= PictureWidth() || y >= PictureHeight()) return;
      painter.fillRect(QRectF(x * zoom_, y * zoom_, size, size), dotColour);
    };
    for (const GridMark& mark : marks_.dots) {
      if (!area.contains(mark.at.x * zoom_, mark.at.y * zoom_)) continue;
      pixel(mark.at.x, mark.at.y);
      if (!mark.punched) continue;
      for (int32_t d = -kPunchedMarkArm; d <= kPunchedMarkArm; ++d) {
        if (d == 0) continue;
        pixel(mark.at.x + d, mark.at.y);
        pixel(mark.at.x, mark.at.y + d);
      }
    }
    PaintOutlines(painter);
    PaintLabels(painter, shown);
    if (marks_.frames.empty()) return;
    painter.save();
    painter.scale(zoom_, zoom_);
    painter.translate(0.5, 0.5);
    painter.setPen(QPen(QColor::fromRgb(ToQRgb(marks_.frameColour)), 0));
    painter.setBrush(Qt::NoBrush);
    for (const DoubtFrame& frame : marks_.frames) {
      const QPointF corners[4] = {{frame[0].x, frame[0].y},
                                  {frame[1].x, frame[1].y},
                                  {frame[2].x, frame[2].y},
                                  {frame[3].x, frame[3].y}};
      painter.drawPolygon(corners, 4);
    }
    painter.restore();
  }

  // The cards' outlines, two screen pixels wide at any zoom.
  void PaintOutlines(QPainter& painter) {
    if (marks_.outlines.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgb(ToQRgb(marks_.outlineColour)), 2));
    painter.setBrush(Qt::NoBrush);
    for (const Jordan& outline : marks_.outlines) {
      QPolygonF polygon;
      polygon.reserve(static_cast<qsizetype>(outline.size()));
      for (const RealPoint& p : outline) polygon << QPointF((p.x + 0.5) * zoom_, (p.y + 0.5) * zoom_);
      painter.drawPolygon(polygon);
    }
    painter.restore();
  }

  // Each character upright, its height at the zoom, in a white halo so that
  // it reads over any picture; too small to be read, none is drawn.
  void PaintLabels(QPainter& painter, const QRect& shown) {
    if (marks_.labels.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(true);
    const QColor colour = QColor::fromRgb(ToQRgb(marks_.labelColour));
    const QColor doubtColour = QColor::fromRgb(ToQRgb(kDoubtColour));
    for (const ColumnLabel& label : marks_.labels) {
      const double height = label.height * zoom_;
      if (height < kLeastLabelPixels || label.text.empty() || label.text == " ") continue;
      const QPointF centre((label.at.x + 0.5) * zoom_, (label.at.y + 0.5) * zoom_);
      const QRectF box(centre.x() - height, centre.y() - height / 2, 2 * height, height);
      if (!box.intersects(shown)) continue;
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
      QPainterPath path;
      const QString text = QString::fromStdString(label.text);
      const QFontMetricsF metrics(font);
      path.addText(centre.x() - metrics.horizontalAdvance(text) / 2,
                   centre.y() + (metrics.ascent() - metrics.descent()) / 2, font, text);
      painter.strokePath(path, QPen(QColor(255, 255, 255, 220), std::max(2.0, height / 6),
                                    Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.fillPath(path, label.doubtful ? doubtColour : colour);
    }
    painter.restore();
  }

  Kind kind_ = Kind::None;
  CardMarks marks_;
  QImage image_;  // Format_RGB32, or RGBX8888 over a shared raster
  Bitmap scan_;   // the scan shown
  VectorDrawing drawing_;
  std::vector<Polyline> polylines_;
  std::unordered_map<int64_t, Colour> dots_;
  double zoom_ = 1.0;
  QImage scaled_;  // the picture at zoom_ when below 1; null until painted
  int32_t wheel_ = 0;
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
    // The widget's own coordinates are the picture's pixels times the zoom:
    // the picture sits at its top left corner, and scrolling moves the widget.
    const QPointF at = event->position();
    MousePressed(button, static_cast<int32_t>(std::floor(at.x() / zoom_)),
                 static_cast<int32_t>(std::floor(at.y() / zoom_)));
  };
  widget_->onWheelZoom = [this](int32_t steps, QPointF at) {
    if (!onWheelZoom_) return;
    wheelAt_ = at;
    app_.RunGuarded([&] { onWheelZoom_(steps); });
    wheelAt_.reset();
  };
}

void QtImageView::MousePressed(ui::MouseButton button, int32_t x, int32_t y) {
  if (!onMouseDown_) return;
  app_.RunGuarded([&] { onMouseDown_(button, x, y); });
}

void QtImageView::SetSize(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Resize();
}

void QtImageView::Resize() { widget_->resize(Scaled(width_, zoom_), Scaled(height_, zoom_)); }

void QtImageView::ShowRaster(const Raster& picture) { widget_->SetImage(ToQImage(picture)); }

void QtImageView::ShowPicture(std::shared_ptr<const Raster> picture) {
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) {
    widget_->SetImage(QImage());
    return;
  }
  // 0x00BBGGRR in memory is R, G, B, unused: Qt's RGBX8888, read in place;
  // the image keeps the raster alive as long as it (or a copy) lives.
  auto* keep = new std::shared_ptr<const Raster>(picture);
  const Raster& r = *picture;
  QImage image(reinterpret_cast<const uchar*>(r.Pixels().data()), r.Width(), r.Height(),
               static_cast<qsizetype>(r.Width()) * 4, QImage::Format_RGBX8888,
               [](void* held) { delete static_cast<std::shared_ptr<const Raster>*>(held); }, keep);
  widget_->SetImage(std::move(image));
}

void QtImageView::LoadPicture(const std::string& fileName) {
  QImageReader reader(QString::fromStdString(fileName));
  QImage loaded;
  if (!reader.read(&loaded)) throw IoError(fileName, reader.errorString().toStdString());
  widget_->SetImage(loaded.convertToFormat(QImage::Format_RGB32));
}

void QtImageView::ShowScan(const Scan& scan) {
  if (!scan.IsProper() || scan.ScanWidth <= 0 || scan.ScanHeight <= 0) {
    widget_->SetImage(QImage());
    return;
  }
  widget_->SetScan(scan.Pixels());
}

void QtImageView::ShowDrawing(VectorDrawing drawing) { widget_->SetDrawing(std::move(drawing)); }

void QtImageView::SetPixel(int32_t x, int32_t y, Colour colour) { widget_->SetDot(x, y, colour); }

void QtImageView::SetMarks(CardMarks marks) { widget_->SetMarks(std::move(marks)); }

const CardMarks& QtImageView::Marks() const { return widget_->Marks(); }

Raster QtImageView::Picture() const { return widget_->Picture(); }

void QtImageView::SetCursor(ui::ImageCursor cursor) {
  cursor_ = cursor;
  if (cursor == ui::ImageCursor::HandPoint)
    widget_->setCursor(Qt::PointingHandCursor);
  else
    widget_->unsetCursor();
}

void QtImageView::SetZoom(double zoom) {
  zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
  if (zoom == zoom_) return;
  // Keep the picture point under the wheel's pointer, else the one at the
  // middle of the view, where it is in the view.
  QScrollBar* h = scrollArea_->horizontalScrollBar();
  QScrollBar* v = scrollArea_->verticalScrollBar();
  const QPointF inView = wheelAt_ ? QPointF(wheelAt_->x() - h->value(), wheelAt_->y() - v->value())
                                  : QPointF(ViewWidth() / 2.0, ViewHeight() / 2.0);
  const double cx = (h->value() + inView.x()) / zoom_;
  const double cy = (v->value() + inView.y()) / zoom_;
  zoom_ = zoom;
  widget_->SetZoom(zoom);
  Resize();
  h->setValue(static_cast<int>(std::lround(cx * zoom_ - inView.x())));
  v->setValue(static_cast<int>(std::lround(cy * zoom_ - inView.y())));
}

// Without scroll bars: a picture that fits needs none.
int32_t QtImageView::ViewWidth() const { return scrollArea_->maximumViewportSize().width(); }

int32_t QtImageView::ViewHeight() const { return scrollArea_->maximumViewportSize().height(); }

void QtImageView::ScrollTo(int32_t x, int32_t y) {
  scrollArea_->ensureVisible(static_cast<int>(x * zoom_), static_cast<int>(y * zoom_),
                             ViewWidth() / 2, ViewHeight() / 2);
}

QWidget* QtImageView::Widget() const { return widget_; }

}  // namespace tessaro::qt
