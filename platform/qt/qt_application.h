// The application object on Qt Widgets: owns the QApplication, runs the
// message loop, handles pending events at a limited rate from inside long
// work, and shows errors that leave a window callback. One per process.
#pragma once

#include <QApplication>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/event_throttle.h"
#include "window/ui.h"

namespace tessaro::qt {

class QtDialogProvider;

class QtApplication final : public ui::Application {
 public:
  // Pending events are handled at most once per this interval.
  static constexpr std::chrono::milliseconds kEventInterval{30};

  // argc and argv are kept by Qt and must outlive the object. Make it a local
  // of main(), not a static: Qt's own statics end before static destructors.
  QtApplication(int& argc, char** argv);
  ~QtApplication() override;

  std::unique_ptr<ui::Worker> NewWorker() override;
  void ProcessPendingEvents() override;
  int Run() override;
  void ShowError(const std::string& text) override;
  ui::DialogProvider& Dialogs() override;
  void SetDialogs(ui::DialogProvider* dialogs) override;
  ui::SettingsStore& Settings() override;
  void SetSettings(ui::SettingsStore* settings) override;
  void SetClipboardText(const std::string& text) override;

  // Runs a window callback. An exception that leaves it goes no further
  // (nothing may unwind through Qt): its text is shown with ShowError.
  void RunGuarded(const std::function<void()>& callback);

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QtDialogProvider> ownDialogs_;
  ui::DialogProvider* dialogs_;
  std::unique_ptr<ui::SettingsStore> ownSettings_;  // made at first use
  ui::SettingsStore* settings_ = nullptr;
  EventThrottle throttle_{kEventInterval};
};

}  // namespace tessaro::qt
