// A serial executor on a thread of its own, and the awaitables that move coroutines onto it and
// back: the account session's state lives on it, so no two operations change it at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zendra::host {

// Continues the awaiting coroutine on `context`'s thread, from that thread's event loop (never
// inside the caller's call stack). When `context` is gone by then, the coroutine never resumes.
class ResumeOn {
 public:
  explicit ResumeOn(QObject* context) : context_(context) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle);
  void await_resume() const noexcept {}

 private:
  QPointer<QObject> context_;
};

// `co_await resumeOnMainThread()`: continue on the GUI thread.
ResumeOn resumeOnMainThread();

// One thread with its own event loop. Work scheduled on it runs one event at a time, in order.
//
//   co_await executor.schedule();   // now on the executor thread
class SerialExecutor {
 public:
  explicit SerialExecutor(const QString& name);
  // Stops the executor (see stop()).
  ~SerialExecutor();
  SerialExecutor(const SerialExecutor&) = delete;
  SerialExecutor& operator=(const SerialExecutor&) = delete;

  // An object living on the executor thread (parent for objects that must live there).
  QObject* context() const { return context_; }
  bool isCurrentThread() const { return QThread::currentThread() == &thread_; }
  ResumeOn schedule() const { return ResumeOn(context_); }
  // Runs `work` on the executor thread and waits for it; for set-up and tear-down only.
  void runBlocking(const std::function<void()>& work);
  // Runs `lastStep` on the executor thread, ends its event loop right after it (nothing else
  // runs in between) and joins the thread. Coroutines still waiting to resume on the executor
  // never resume. Idempotent.
  void stop(const std::function<void()>& lastStep = {});

 private:
  QThread thread_;
  QObject* context_;  // owned; deleted on the executor thread when it stops
};

// A value that several coroutines on one thread await. Waiters resume from the event loop of
// `context`'s thread once the value is set, in the order they started waiting.
template <class T>
class SharedValue : public std::enable_shared_from_this<SharedValue<T>> {
 public:
  explicit SharedValue(QObject* context) : context_(context) {}

  bool isReady() const { return value_.has_value(); }

  // Sets the value once and schedules every waiter.
  void set(T value) {
    if (value_) return;
    value_ = std::move(value);
    for (auto handle : std::exchange(waiters_, {})) ResumeOn(context_).await_suspend(handle);
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<SharedValue> shared) : shared_(std::move(shared)) {}
    bool await_ready() const noexcept { return shared_->isReady(); }
    void await_suspend(std::coroutine_handle<> handle) { shared_->waiters_.push_back(handle); }
    T await_resume() const { return *shared_->value_; }

   private:
    std::shared_ptr<SharedValue> shared_;
  };

  // `T value = co_await shared->wait();`
  Awaiter wait() { return Awaiter(this->shared_from_this()); }

 private:
  QPointer<QObject> context_;
  std::optional<T> value_;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace zendra::host
