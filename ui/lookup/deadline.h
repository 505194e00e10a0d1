// Deadlines for the lookup path's waits: the time-out error and a race of a task against a timer.
#pragma once

#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zendra::ui {

// A wait that did not complete within its limit (the platform's time-out error; not an
// OcrException).
class TimeoutException : public std::runtime_error {
 public:
  TimeoutException(const std::string& what, std::chrono::milliseconds limit)
      : std::runtime_error("TimeoutException: " + what + " did not complete within " +
                           std::to_string(limit.count()) + " ms") {}
};

namespace detail {

template <class T>
struct RaceState {
  std::optional<T> value;
  std::exception_ptr error;
  bool settled = false;
  bool timedOut = false;
  std::coroutine_handle<> waiter;  // cleared when the waiting frame goes away

  void settle() {
    settled = true;
    if (auto handle = std::exchange(waiter, {})) handle.resume();
  }
};

template <class T>
QCoro::Task<void> forwardResult(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state) {
  try {
    T value = co_await std::move(task);
    if (state->settled) co_return;
    state->value = std::move(value);
  } catch (...) {
    if (state->settled) co_return;
    state->error = std::current_exception();
  }
  state->settle();
}

template <class T>
class RaceAwaiter {
 public:
  RaceAwaiter(std::shared_ptr<RaceState<T>> state, std::chrono::milliseconds limit)
      : state_(std::move(state)), limit_(limit) {}
  RaceAwaiter(RaceAwaiter&&) = default;  // moved only before it is awaited
  ~RaceAwaiter() {
    if (state_) state_->waiter = {};
    dropTimer();
  }

  bool await_ready() const noexcept { return state_->settled; }
  void await_suspend(std::coroutine_handle<> handle) {
    state_->waiter = handle;
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, [state = state_] {
      if (state->settled) return;
      state->timedOut = true;
      state->settle();
    });
    timer_->start(limit_);
  }
  void await_resume() { dropTimer(); }

 private:
  // The timer may be the sender whose signal resumed us: delete it from the event loop.
  void dropTimer() {
    if (!timer_) return;
    timer_->stop();
    timer_.release()->deleteLater();
  }

  std::shared_ptr<RaceState<T>> state_;
  std::chrono::milliseconds limit_;
  std::unique_ptr<QTimer> timer_;
};

}  // namespace detail

// The result of `task`, or TimeoutException when it takes longer than `limit`. A task that
// loses the race keeps running detached; its result is dropped.
//
//   auto token = co_await withTimeout(auth.getAccessToken(false), 12s, "access token");
template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, std::string what) {
  auto state = std::make_shared<detail::RaceState<T>>();
  // Starts at once and runs until its first wait; outlives this frame if it loses the race.
  QCoro::Task<void> forwarding = detail::forwardResult(std::move(task), state);
  detail::RaceAwaiter<T> race(state, limit);  // named: GCC 12 may destroy a temporary twice
  co_await std::move(race);
  if (state->timedOut) throw TimeoutException(what, limit);
  if (state->error) std::rethrow_exception(state->error);
  co_return std::move(*state->value);
}

}  // namespace zendra::ui
