// PlatformServices: the facilities of the selected back end.
#include "host/shell/host_platform.h"

namespace zendra::host {

// Members are created from the back-end factories in declaration order and destroyed in reverse
// order.
PlatformServices::PlatformServices()
    : screens_(platform::createScreens()),
      eventMonitors_(platform::createEventMonitors()),
      timers_(platform::createQtTimers()),
      settings_(platform::createSettings()),
      compositing_(platform::createCompositing()),
      screenCapture_(platform::createScreenCapture()),
      audioPlayback_(platform::createAudioPlayback()),
      workspace_(platform::createWorkspace()) {}

PlatformServices::~PlatformServices() = default;

// The pointers are borrowed and stay valid only while this object lives. Fields not assigned here
// keep their defaults: null pointers, and empty factory functions, which mean the back end's own.
HostPlatform PlatformServices::platform() const {
  HostPlatform result;
  result.screens = screens_.get();
  result.eventMonitors = eventMonitors_.get();
  result.timers = timers_.get();
  result.settings = settings_.get();
  result.compositing = compositing_.get();
  result.screenCapture = screenCapture_.get();
  result.audioPlayback = audioPlayback_.get();
  result.workspace = workspace_.get();
  return result;
}

}  // namespace zendra::host
