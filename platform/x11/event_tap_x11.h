// CGCommandEventTap and AccessibilityPermission on the desktop: the session tap is served by
// XInput2 raw events on the root window; trust means the X server offers them.
#pragma once

#include "platform/event_tap.h"

namespace zendra::platform {

// Listen-only: raw events are copies, nothing is changed or held back. The X server never
// disables the listener, so reenable() has nothing to do.
class CGCommandEventTap : public CommandEventTapManaging {
 public:
  ~CGCommandEventTap() override;
  bool start(EventHandler handler) override;
  void stop() override;
  void reenable() override {}

 private:
  int listener_ = 0;  // the raw-input listener while the tap exists
};

// Trusted when global input is available (XInput 2.2 on an X display). Without it (a Wayland
// session without X input) the prompt is a log line and a desktop notification explaining
// why lookups by modifier tap cannot work in the background.
class AccessibilityPermission : public AccessibilityPermissionProviding {
 public:
  bool isTrusted() override;
  void requestPrompt() override;
};

}  // namespace zendra::platform
