// PlatformServices: the facilities of the selected back end.
#include "host/shell/host_platform.h"

#include "platform/backend.h"
#include "platform/fake/event_monitors_fake.h"

namespace zendra::host {

PlatformServices::PlatformServices()
    : screens_(platform::createScreens()),
      timers_(platform::createQtTimers()),
      settings_(platform::createSettings()),
      compositing_(platform::createCompositing()) {
  // Headless runs get monitors that never see an event; the desktop's monitors come with the
  // input facility.
  if (platform::selectBackend() == platform::Backend::Fake)
    eventMonitors_ = std::make_unique<platform::FakeEventMonitors>();
}

PlatformServices::~PlatformServices() = default;

HostPlatform PlatformServices::platform() const {
  return HostPlatform{screens_.get(), eventMonitors_.get(), timers_.get(), settings_.get(),
                      compositing_.get()};
}

}  // namespace zendra::host
