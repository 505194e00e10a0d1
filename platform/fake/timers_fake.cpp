// Timers whose time moves only when a test calls advance().
#include "platform/fake/timers_fake.h"

namespace zendra::platform {

struct FakeTimers::Entry {
  std::chrono::milliseconds due;
  std::chrono::milliseconds interval;
  bool repeating;
  std::function<void()> callback;
};

class FakeTimer : public Timer {
 public:
  FakeTimer(std::weak_ptr<std::map<uint64_t, std::shared_ptr<FakeTimers::Entry>>> entries,
            uint64_t id)
      : entries_(std::move(entries)), id_(id) {}
  ~FakeTimer() override { stop(); }
  void stop() override {
    if (auto e = entries_.lock()) e->erase(id_);
  }
  bool isActive() const override {
    auto e = entries_.lock();
    return e && e->count(id_);
  }

 private:
  std::weak_ptr<std::map<uint64_t, std::shared_ptr<FakeTimers::Entry>>> entries_;
  uint64_t id_;
};

FakeTimers::FakeTimers()
    : entries_(std::make_shared<std::map<uint64_t, std::shared_ptr<Entry>>>()) {}

FakeTimers::~FakeTimers() = default;

std::unique_ptr<Timer> FakeTimers::start(std::chrono::milliseconds interval, bool repeating,
                                         std::function<void()> callback) {
  const uint64_t id = next_++;
  (*entries_)[id] =
      std::make_shared<Entry>(Entry{now_ + interval, interval, repeating, std::move(callback)});
  return std::make_unique<FakeTimer>(entries_, id);
}

void FakeTimers::advance(std::chrono::milliseconds by) {
  const auto target = now_ + by;
  for (;;) {
    // The earliest due timer at or before the target; ties fire in start order.
    uint64_t bestId = 0;
    std::shared_ptr<Entry> best;
    for (const auto& [id, e] : *entries_)
      if (e->due <= target && (!best || e->due < best->due)) {
        best = e;
        bestId = id;
      }
    if (!best) break;
    now_ = best->due;
    if (best->repeating)
      best->due += std::max(best->interval, std::chrono::milliseconds(1));
    else
      entries_->erase(bestId);
    auto callback = best->callback;
    callback();
  }
  now_ = target;
}

int FakeTimers::activeCount() const {
  return static_cast<int>(entries_->size());
}

}  // namespace zendra::platform
