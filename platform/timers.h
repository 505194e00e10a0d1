// Timers: one-shot and repeating timers on the main event loop, and a monotonic clock; the
// fake lets tests move time by hand.
#pragma once

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace zendra::platform {

// A started timer; destroying it stops it.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

class Timers {
 public:
  virtual ~Timers() = default;
  // Calls `callback` on the main thread after `interval`, and again every `interval` when
  // repeating, until the returned timer is stopped or destroyed.
  virtual std::unique_ptr<Timer> start(std::chrono::milliseconds interval, bool repeating,
                                       std::function<void()> callback) = 0;
  // Monotonic time since an arbitrary origin.
  virtual std::chrono::milliseconds now() const = 0;
};

// `co_await sleepFor(timers, 80ms)` resumes the coroutine on the main thread after the delay.
class SleepAwaiter {
 public:
  SleepAwaiter(Timers& timers, std::chrono::milliseconds delay) : timers_(timers), delay_(delay) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    timer_ = timers_.start(delay_, false, [handle] { handle.resume(); });
  }
  void await_resume() const noexcept {}

 private:
  Timers& timers_;
  std::chrono::milliseconds delay_;
  std::unique_ptr<Timer> timer_;  // lives in the awaiting coroutine's frame
};

inline SleepAwaiter sleepFor(Timers& timers, std::chrono::milliseconds delay) {
  return SleepAwaiter(timers, delay);
}

// Timers on the Qt event loop.
std::unique_ptr<Timers> createQtTimers();

}  // namespace zendra::platform
