// Timers on the Qt event loop.
#include <QElapsedTimer>
#include <QTimer>

#include "platform/timers.h"

namespace zendra::platform {
namespace {

class QtTimer : public Timer {
 public:
  QtTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) {
    timer_.setSingleShot(!repeating);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [callback = std::move(callback)] { callback(); });
    timer_.start(interval);
  }
  void stop() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

class QtTimers : public Timers {
 public:
  QtTimers() { clock_.start(); }
  std::unique_ptr<Timer> start(std::chrono::milliseconds interval, bool repeating,
                               std::function<void()> callback) override {
    return std::make_unique<QtTimer>(interval, repeating, std::move(callback));
  }
  std::chrono::milliseconds now() const override {
    return std::chrono::milliseconds(clock_.elapsed());
  }

 private:
  QElapsedTimer clock_;
};

}  // namespace

std::unique_ptr<Timers> createQtTimers() {
  return std::make_unique<QtTimers>();
}

}  // namespace zendra::platform
