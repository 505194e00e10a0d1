// A session event tap and an accessibility permission driven by tests.
#pragma once

#include <functional>
#include <memory>

#include "platform/event_tap.h"

namespace zendra::platform {

// Records starts and stops; inject() delivers an event while the tap runs.
class FakeCommandEventTap : public CommandEventTapManaging {
 public:
  ~FakeCommandEventTap() override {
    if (onDestroyed_) onDestroyed_(this);
  }
  // Tells a test that kept a pointer to this tap that its owner destroyed it.
  void setOnDestroyed(std::function<void(FakeCommandEventTap*)> onDestroyed) {
    onDestroyed_ = std::move(onDestroyed);
  }

  bool start(EventHandler handler) override;
  void stop() override;
  void reenable() override { ++reenableCount_; }

  // Delivers an event to the handler if the tap is running; answers whether it did.
  bool inject(uint32_t type, uint16_t keyCode, uint64_t flags);
  bool isRunning() const { return static_cast<bool>(handler_); }
  int startCount() const { return startCount_; }
  int reenableCount() const { return reenableCount_; }
  // When set, start() fails (as when the tap or its source cannot be created).
  void setFailStart(bool fail) { failStart_ = fail; }

 private:
  EventHandler handler_;
  std::function<void(FakeCommandEventTap*)> onDestroyed_;
  int startCount_ = 0;
  int reenableCount_ = 0;
  bool failStart_ = false;
};

// Trust set by the test; counts prompt requests.
class FakeAccessibilityPermission : public AccessibilityPermissionProviding {
 public:
  explicit FakeAccessibilityPermission(bool trusted = true) : trusted_(trusted) {}
  bool isTrusted() override { return trusted_; }
  void requestPrompt() override { ++promptCount_; }

  void setTrusted(bool trusted) { trusted_ = trusted; }
  int promptCount() const { return promptCount_; }

 private:
  bool trusted_;
  int promptCount_ = 0;
};

}  // namespace zendra::platform
