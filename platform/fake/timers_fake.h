// Timers whose time moves only when a test calls advance().
#pragma once

#include <map>
#include <memory>

#include "platform/timers.h"

namespace zendra::platform {

class FakeTimers : public Timers {
 public:
  FakeTimers();
  ~FakeTimers() override;

  std::unique_ptr<Timer> start(std::chrono::milliseconds interval, bool repeating,
                               std::function<void()> callback) override;
  std::chrono::milliseconds now() const override { return now_; }

  // Moves time forward, firing every due timer in time order (repeating ones as often as due).
  void advance(std::chrono::milliseconds by);
  // Timers started and not yet stopped or fired (one-shot).
  int activeCount() const;

 private:
  struct Entry;
  friend class FakeTimer;
  std::chrono::milliseconds now_{0};
  std::shared_ptr<std::map<uint64_t, std::shared_ptr<Entry>>> entries_;
  uint64_t next_ = 1;
};

}  // namespace zendra::platform
