// Hot keys driven by tests: combinations held by "other applications", presses by hand.
#pragma once

#include <map>
#include <set>
#include <utility>

#include "platform/hot_keys.h"

namespace zendra::platform {

class FakeHotKeys : public HotKeys {
 public:
  struct Registration {
    uint16_t keyCode;
    uint32_t modifiers;
    HotKeyId id;
  };

  HotKeyHandlerRef installHandler(PressedHandler handler) override;
  void removeHandler(HotKeyHandlerRef handler) override;
  Result<HotKeyRef, int32_t> registerHotKey(uint16_t keyCode, uint32_t carbonModifiers,
                                            HotKeyId id) override;
  void unregisterHotKey(HotKeyRef ref) override;

  // Another application holds this combination: registering it fails with status 10.
  void takeByOtherApplication(uint16_t keyCode, uint32_t modifiers) {
    taken_.insert({keyCode, modifiers});
  }
  // Presses a combination: the handlers see the id of the matching registration, if any.
  // Answers whether one matched.
  bool press(uint16_t keyCode, uint32_t modifiers);
  // Delivers a hot-key event carrying `id` (or none) to the handlers.
  void deliver(std::optional<HotKeyId> id);

  const std::map<HotKeyRef, Registration>& registrations() const { return registrations_; }
  int handlerCount() const { return static_cast<int>(handlers_.size()); }
  // Every registration attempt, successful or not, in order.
  int registerAttempts() const { return attempts_; }

 private:
  std::map<HotKeyHandlerRef, PressedHandler> handlers_;
  std::map<HotKeyRef, Registration> registrations_;
  std::set<std::pair<uint16_t, uint32_t>> taken_;
  uint64_t next_ = 1;
  int attempts_ = 0;
};

}  // namespace zendra::platform
