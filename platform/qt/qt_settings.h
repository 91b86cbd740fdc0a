// The settings kept between runs on Qt: a QSettings, the program's default
// one (organisation "Tessaro", application "tessaro") unless another is
// handed in (tests use one in a scratch directory).
#pragma once

#include <QSettings>
#include <memory>

#include "window/ui.h"

namespace tessaro::qt {

class QtSettingsStore final : public ui::SettingsStore {
 public:
  QtSettingsStore() : settings_(std::make_unique<QSettings>()) {}
  explicit QtSettingsStore(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

  std::optional<std::string> Value(const std::string& key) const override {
    const QString name = QString::fromStdString(key);
    if (!settings_->contains(name)) return std::nullopt;
    return settings_->value(name).toString().toStdString();
  }
  // Written through at once: a program that ends abruptly keeps it.
  void SetValue(const std::string& key, const std::string& value) override {
    settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings_->sync();
  }

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace tessaro::qt
