// Runs coroutines and event-loop waits in tests, each with a hang guard.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace zendra::testing {

// Spins the event loop until `done` answers true or `timeout` passes; answers `done()`.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Spins the event loop for `duration` (lets queued deliveries happen).
inline void spin(std::chrono::milliseconds duration = std::chrono::milliseconds(20)) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < duration.count())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs `task` to completion on the event loop; fails the test if it hangs past `timeout`.
template <class T>
std::optional<T> runTask(QCoro::Task<T> task,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  std::optional<T> result;
  bool finished = false;
  task.then([&](T value) {
    result = std::move(value);
    finished = true;
  });
  if (!waitUntil([&] { return finished; }, timeout)) ADD_FAILURE() << "coroutine hung";
  return result;
}

inline bool runTask(QCoro::Task<void> task,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  bool finished = false;
  task.then([&] { finished = true; });
  if (!waitUntil([&] { return finished; }, timeout)) {
    ADD_FAILURE() << "coroutine hung";
    return false;
  }
  return true;
}

}  // namespace zendra::testing
