// Compositing whose answer a test sets.
#pragma once

#include "platform/compositing.h"

namespace zendra::platform {

class FakeCompositing : public Compositing {
 public:
  explicit FakeCompositing(bool running = true) : running_(running) {}
  bool isCompositingManagerRunning() const override { return running_; }
  void setRunning(bool running) { running_ = running; }

 private:
  bool running_;
};

}  // namespace zendra::platform
