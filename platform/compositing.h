// Compositing: whether a compositing manager draws translucent windows on this desktop.
#pragma once

#include <memory>

namespace zendra::platform {

class Compositing {
 public:
  virtual ~Compositing() = default;
  // True when a compositing manager runs: translucent pixels of a window show what lies
  // beneath. Without one they show black, so shaped windows must be masked instead.
  virtual bool isCompositingManagerRunning() const = 0;
};

// The X server's answer (the owner of the _NET_WM_CM_S<screen> selection), or the fake for
// Backend::Fake, which reports a compositing manager.
std::unique_ptr<Compositing> createCompositing();

}  // namespace zendra::platform
