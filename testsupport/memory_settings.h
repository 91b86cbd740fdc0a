// Settings kept in memory for a test: nothing reaches the user's settings.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "window/ui.h"

namespace tessaro::ui {

class MemorySettings final : public SettingsStore {
 public:
  std::optional<std::string> Value(const std::string& key) const override {
    const auto at = values_.find(key);
    if (at == values_.end()) return std::nullopt;
    return at->second;
  }
  void SetValue(const std::string& key, const std::string& value) override { values_[key] = value; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace tessaro::ui
