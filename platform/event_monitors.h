// EventMonitors: local (this application's events) and global (other applications' events)
// event monitors.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/input_event.h"

namespace zendra::platform {

// Identifies an installed monitor; 0 means "none" (the system declined to create it).
using MonitorToken = uint64_t;

class EventMonitors {
 public:
  // Sees this application's events of the masked types before its windows do. Answer true to
  // consume the event (its window never sees it), false to hand it on unchanged.
  using LocalHandler = std::function<bool(const InputEvent& event)>;
  // Sees events of the masked types that go to other applications; cannot change them.
  using GlobalHandler = std::function<void(const InputEvent& event)>;

  virtual ~EventMonitors() = default;
  virtual MonitorToken addLocalMonitor(uint64_t eventMask, LocalHandler handler) = 0;
  virtual MonitorToken addGlobalMonitor(uint64_t eventMask, GlobalHandler handler) = 0;
  // Removing an unknown or already removed token is harmless.
  virtual void removeMonitor(MonitorToken token) = 0;
};

// The desktop's monitors, or the fake's (which never see an event unless injected) for
// Backend::Fake.
std::unique_ptr<EventMonitors> createEventMonitors();

}  // namespace zendra::platform
