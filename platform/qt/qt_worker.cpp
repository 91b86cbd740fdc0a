#include "platform/qt/qt_worker.h"

#include "platform/qt/qt_application.h"

namespace tessaro::qt {

QtWorker::QtWorker(QtApplication& app) : app_(app), receiver_(std::make_unique<QObject>()) {}

QtWorker::~QtWorker() {
  receiver_.reset();  // no `done` after this
  if (thread_) thread_->wait();
}

bool QtWorker::Start(std::function<void()> work, std::function<void()> done) {
  if (busy_) return false;
  if (thread_) thread_->wait();  // finished already: its `done` has run
  busy_ = true;
  done_ = std::move(done);
  thread_.reset(QThread::create(std::move(work)));
  // `finished` is emitted on the work's thread; the receiver's thread runs
  // the call, after the work and everything it wrote.
  QObject::connect(
      thread_.get(), &QThread::finished, receiver_.get(), [this] { Finished(); },
      Qt::QueuedConnection);
  thread_->start();
  return true;
}

void QtWorker::Finished() {
  thread_->wait();
  std::function<void()> done = std::move(done_);
  done_ = nullptr;
  busy_ = false;
  app_.RunGuarded(done);
}

}  // namespace tessaro::qt
