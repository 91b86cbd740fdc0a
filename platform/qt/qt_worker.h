// Work off the window's thread on Qt: each piece of work runs on a QThread
// of its own; its `done` is queued to the window's thread when the thread
// has finished, and runs there guarded like every window callback.
#pragma once

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

#include "window/ui.h"

namespace tessaro::qt {

class QtApplication;

class QtWorker final : public ui::Worker {
 public:
  explicit QtWorker(QtApplication& app);
  ~QtWorker() override;  // waits for the thread; a pending `done` is dropped

  bool Start(std::function<void()> work, std::function<void()> done) override;
  bool Busy() const override { return busy_; }

 private:
  void Finished();

  QtApplication& app_;
  std::unique_ptr<QObject> receiver_;  // lives on the window's thread
  std::unique_ptr<QThread> thread_;
  std::function<void()> done_;
  bool busy_ = false;
};

}  // namespace tessaro::qt
