// A session event tap driven by tests.
#include "platform/fake/event_tap_fake.h"

namespace zendra::platform {

bool FakeCommandEventTap::start(EventHandler handler) {
  stop();
  ++startCount_;
  if (failStart_) return false;
  handler_ = std::move(handler);
  return true;
}

void FakeCommandEventTap::stop() {
  handler_ = nullptr;
}

bool FakeCommandEventTap::inject(uint32_t type, uint16_t keyCode, uint64_t flags) {
  if (!handler_) return false;
  // The handler may stop the tap: call a copy.
  EventHandler handler = handler_;
  handler(type, keyCode, flags);
  return true;
}

}  // namespace zendra::platform
