// The listen-only session event tap and the accessibility permission that global key
// monitoring needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zendra::platform {

// Event types a tap reports besides the AppKit ones: the system disabled the tap.
inline constexpr uint32_t kTapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr uint32_t kTapDisabledByUserInput = 0xFFFFFFFF;

// A listen-only tap on every key and mouse event of the login session, whatever application
// has the focus. Never changes or swallows events. Delivers on the main thread.
class CommandEventTapManaging {
 public:
  // (event type, macOS key code or 0 for mouse events, AppKit modifier flags after the event).
  using EventHandler = std::function<void(uint32_t type, uint16_t keyCode, uint64_t flags)>;

  virtual ~CommandEventTapManaging() = default;
  // Stops any previous tap, then installs one for flags changed, key down and left, right and
  // other mouse down. Answers false (and keeps no handler) when no tap can be made.
  virtual bool start(EventHandler handler) = 0;
  // Removes the tap and drops the handler; harmless when stopped.
  virtual void stop() = 0;
  // Re-enables a tap the system disabled; harmless when there is no tap.
  virtual void reenable() = 0;
};

// Whether the process may watch the whole session's keyboard, and the request for it.
class AccessibilityPermissionProviding {
 public:
  virtual ~AccessibilityPermissionProviding() = default;
  virtual bool isTrusted() = 0;
  // Asks the system to show its accessibility prompt.
  virtual void requestPrompt() = 0;
};

// The desktop's tap and permission, or inert fakes for Backend::Fake.
std::unique_ptr<CommandEventTapManaging> createCommandEventTap();
std::unique_ptr<AccessibilityPermissionProviding> createAccessibilityPermission();

}  // namespace zendra::platform
