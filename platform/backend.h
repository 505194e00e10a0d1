// Which platform back end the host runs on: the desktop (X11) or the in-memory fake.
#pragma once

namespace zendra::platform {

enum class Backend { X11, Fake };

// The one place that picks a back end: ZENDRA_PLATFORM=fake chooses the fake (headless runs
// and tests), anything else the desktop.
Backend selectBackend();

}  // namespace zendra::platform
