/*
 * Connects the program's application interface to Qt's event loop, clipboard, dialogs and
 * settings. Dialogs and settings each have a built-in provider that a caller can replace;
 * replacements are held as plain pointers, so they must outlive their use here.
 */
#include "platform/qt/qt_application.h"

#include <QClipboard>
#include <exception>

#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_settings.h"
#include "platform/qt/qt_worker.h"

namespace tessaro::qt {

QtApplication::QtApplication(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)),
      ownDialogs_(std::make_unique<QtDialogProvider>()),
      dialogs_(ownDialogs_.get()) {}

// The dialogs go before the QApplication they are shown through.
QtApplication::~QtApplication() {
  ownDialogs_.reset();
  app_.reset();
}

std::unique_ptr<ui::Worker> QtApplication::NewWorker() { return std::make_unique<QtWorker>(*this); }

void QtApplication::ProcessPendingEvents() {
  // Handlers run inside this call, so the long work that asks can be re-entered by a window
  // callback before it returns.
  if (throttle_.Due(EventThrottle::Clock::now())) QCoreApplication::processEvents();
}

int QtApplication::Run() { return QApplication::exec(); }

void QtApplication::ShowError(const std::string& text) { dialogs_->ShowErrorBox(text); }

ui::DialogProvider& QtApplication::Dialogs() { return *dialogs_; }

ui::SettingsStore& QtApplication::Settings() {
  if (settings_ != nullptr) return *settings_;
  // Made only when no store has been set, and then kept for later calls.
  if (!ownSettings_) ownSettings_ = std::make_unique<QtSettingsStore>();
  return *ownSettings_;
}

void QtApplication::SetSettings(ui::SettingsStore* settings) { settings_ = settings; }

void QtApplication::SetDialogs(ui::DialogProvider* dialogs) {
  // Null brings the built-in provider back, so dialogs_ always has a target for ShowError.
  dialogs_ = dialogs != nullptr ? dialogs : ownDialogs_.get();
}

void QtApplication::SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void QtApplication::RunGuarded(const std::function<void()>& callback) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("Unknown error");
  }
}

}  // namespace tessaro::qt
