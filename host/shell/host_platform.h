// HostPlatform: the platform facilities the host runs on, handed to AppDelegate.
#pragma once

#include <functional>
#include <memory>

#include "platform/audio_player.h"
#include "platform/compositing.h"
#include "platform/event_monitors.h"
#include "platform/event_tap.h"
#include "platform/hot_keys.h"
#include "platform/screen_capture.h"
#include "platform/screens.h"
#include "platform/settings.h"
#include "platform/timers.h"
#include "platform/workspace.h"

namespace zendra::host {

// Non-owning pointers to the facilities; whoever builds the delegate keeps them alive longer
// than it (main() through PlatformServices, tests through their fakes). `timers` is always
// set; any other null facility is one the desktop does not offer, and the features that need it
// stay off.
struct HostPlatform {
  platform::Screens* screens = nullptr;
  platform::EventMonitors* eventMonitors = nullptr;
  platform::Timers* timers = nullptr;
  platform::Settings* settings = nullptr;
  platform::Compositing* compositing = nullptr;
  platform::ScreenCapture* screenCapture = nullptr;
  platform::AudioPlayback* audioPlayback = nullptr;
  platform::Workspace* workspace = nullptr;
  platform::HotKeys* hotKeys = nullptr;
  // A new session event tap and accessibility permission for each modifier-tap monitor;
  // empty means the selected back end's.
  std::function<std::unique_ptr<platform::CommandEventTapManaging>()> makeCommandEventTap;
  std::function<std::unique_ptr<platform::AccessibilityPermissionProviding>()>
      makeAccessibilityPermission;
};

// Owns the facilities of the selected back end (the desktop, or the fake with
// ZENDRA_PLATFORM=fake) and lends them out as a HostPlatform.
class PlatformServices {
 public:
  PlatformServices();
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  HostPlatform platform() const;

 private:
  std::unique_ptr<platform::Screens> screens_;
  std::unique_ptr<platform::EventMonitors> eventMonitors_;
  std::unique_ptr<platform::Timers> timers_;
  std::unique_ptr<platform::Settings> settings_;
  std::unique_ptr<platform::Compositing> compositing_;
  std::unique_ptr<platform::ScreenCapture> screenCapture_;
  std::unique_ptr<platform::AudioPlayback> audioPlayback_;
  std::unique_ptr<platform::Workspace> workspace_;
  std::unique_ptr<platform::HotKeys> hotKeys_;
};

}  // namespace zendra::host
