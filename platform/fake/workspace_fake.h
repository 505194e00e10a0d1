// A workspace whose space switches are fired by tests.
#pragma once

#include <map>

#include "platform/workspace.h"

namespace zendra::platform {

class FakeWorkspace : public Workspace {
 public:
  WorkspaceObserverToken addActiveSpaceObserver(std::function<void()> handler) override {
    observers_[next_] = std::move(handler);
    return next_++;
  }
  void removeObserver(WorkspaceObserverToken token) override { observers_.erase(token); }

  // Switches the active space: every observer is called, in installation order.
  void switchSpace() {
    auto copy = observers_;  // an observer may remove itself
    for (auto& [token, handler] : copy)
      if (observers_.count(token)) handler();
  }
  int observerCount() const { return int(observers_.size()); }

 private:
  std::map<WorkspaceObserverToken, std::function<void()>> observers_;
  WorkspaceObserverToken next_ = 1;
};

}  // namespace zendra::platform
