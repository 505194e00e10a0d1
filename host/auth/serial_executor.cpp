// A serial executor on a thread of its own, and the awaitables that move coroutines onto it.
#include "host/auth/serial_executor.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zendra::host {

void ResumeOn::await_suspend(std::coroutine_handle<> handle) {
  if (!context_) return;  // the target thread is gone: the coroutine is abandoned
  // Queued even on the same thread: a resumed operation must not run inside another's call.
  QMetaObject::invokeMethod(
      context_.data(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

ResumeOn resumeOnMainThread() {
  return ResumeOn(QCoreApplication::instance());
}

SerialExecutor::SerialExecutor(const QString& name) : context_(new QObject) {
  thread_.setObjectName(name);
  context_->moveToThread(&thread_);
  QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
  thread_.start();
}

SerialExecutor::~SerialExecutor() {
  stop();
}

void SerialExecutor::stop(const std::function<void()>& lastStep) {
  if (!thread_.isRunning()) return;
  runBlocking([&] {
    if (lastStep) lastStep();
    thread_.quit();
  });
  thread_.wait();
}

void SerialExecutor::runBlocking(const std::function<void()>& work) {
  if (!thread_.isRunning()) return;
  if (isCurrentThread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(
      context_, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

}  // namespace zendra::host
