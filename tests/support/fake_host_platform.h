// The fake platform a delegate runs on outside the desktop (tests and fuzzing): every facility
// in memory, lent out as a HostPlatform.
#pragma once

#include <memory>
#include <vector>

#include "host/shell/host_platform.h"
#include "platform/fake/audio_player_fake.h"
#include "platform/fake/compositing_fake.h"
#include "platform/fake/event_monitors_fake.h"
#include "platform/fake/event_tap_fake.h"
#include "platform/fake/hot_keys_fake.h"
#include "platform/fake/screen_capture_fake.h"
#include "platform/fake/screens_fake.h"
#include "platform/fake/settings_fake.h"
#include "platform/fake/timers_fake.h"
#include "platform/fake/workspace_fake.h"

namespace zendra::testing {

// Must outlive the delegate it is lent to. Accessibility is always trusted.
struct FakeHostPlatform {
  // The facilities as a delegate takes them; every live session tap is listed in eventTaps.
  host::HostPlatform platform() {
    host::HostPlatform p;
    p.screens = &screens;
    p.eventMonitors = &monitors;
    p.timers = &timers;
    p.settings = &settings;
    p.compositing = &compositing;
    p.screenCapture = &screenCapture;
    p.audioPlayback = &audio;
    p.workspace = &workspace;
    p.hotKeys = &hotKeys;
    p.makeCommandEventTap = [this] {
      auto tap = std::make_unique<platform::FakeCommandEventTap>();
      eventTaps.push_back(tap.get());
      tap->setOnDestroyed(
          [this](platform::FakeCommandEventTap* gone) { std::erase(eventTaps, gone); });
      return tap;
    };
    p.makeAccessibilityPermission = [] {
      return std::make_unique<platform::FakeAccessibilityPermission>(true);
    };
    return p;
  }

  platform::FakeScreens screens;
  platform::FakeEventMonitors monitors;
  platform::FakeTimers timers;
  platform::FakeSettings settings;
  platform::FakeCompositing compositing;
  platform::FakeScreenCapture screenCapture;
  platform::FakeAudioPlayback audio;
  platform::FakeWorkspace workspace;
  platform::FakeHotKeys hotKeys;
  std::vector<platform::FakeCommandEventTap*> eventTaps;  // every live session tap, in order
};

}  // namespace zendra::testing
