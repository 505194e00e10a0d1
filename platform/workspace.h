// Workspace: notification of a switch of the active desktop space.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zendra::platform {

// Identifies an observer; 0 means none was installed.
using WorkspaceObserverToken = uint64_t;

// On X11 a space switch is a change of the root window's _NET_CURRENT_DESKTOP property.
class Workspace {
 public:
  virtual ~Workspace() = default;
  // Calls `handler` on the main thread after every switch of the active space, until removed.
  virtual WorkspaceObserverToken addActiveSpaceObserver(std::function<void()> handler) = 0;
  // Removing an unknown or already removed token is harmless.
  virtual void removeObserver(WorkspaceObserverToken token) = 0;
};

// The desktop's notification, or the fake (fired by tests) for Backend::Fake.
std::unique_ptr<Workspace> createWorkspace();

}  // namespace zendra::platform
