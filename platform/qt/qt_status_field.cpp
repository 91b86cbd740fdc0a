#include "platform/qt/qt_status_field.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include "platform/qt/colour_convert.h"

namespace tessaro::qt {

QtStatusField::QtStatusField(QLineEdit* edit) : edit_(edit) {
  edit_->setReadOnly(true);
  // No typing limit on the widget: it is read-only, and Qt would cut texts
  // set by the program (a long file name with its message) to the limit.
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPixelSize(kFontPixelSize);
  edit_->setFont(font);
  SetFontColour(colour_);
}

void QtStatusField::SetText(const std::string& text) {
  edit_->setText(QString::fromStdString(text));
  edit_->setCursorPosition(0);
}

std::string QtStatusField::Text() const { return edit_->text().toStdString(); }

void QtStatusField::SetFontColour(Colour colour) {
  colour_ = colour;
  QPalette palette = edit_->palette();
  const QColor qcolour = QColor::fromRgb(ToQRgb(colour));
  palette.setColor(QPalette::Active, QPalette::Text, qcolour);
  palette.setColor(QPalette::Inactive, QPalette::Text, qcolour);
  edit_->setPalette(palette);
}

void QtStatusField::SetEnabled(bool enabled) { edit_->setEnabled(enabled); }

bool QtStatusField::Enabled() const { return edit_->isEnabled(); }

}  // namespace tessaro::qt
