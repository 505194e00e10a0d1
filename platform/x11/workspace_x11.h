// Active-space notification from the X server: _NET_CURRENT_DESKTOP changes on the root window.
#pragma once

#include <QSocketNotifier>
#include <map>
#include <memory>
#include <optional>

#include "platform/workspace.h"

struct xcb_connection_t;

namespace zendra::platform {

// The workspace's active-space notification: watches PropertyNotify on the root window over its
// own X connection (read on the main thread through a socket notifier) and reports a switch when
// the window manager changes the current desktop number.
class X11Workspace : public Workspace {
 public:
  X11Workspace();
  ~X11Workspace() override;

  WorkspaceObserverToken addActiveSpaceObserver(std::function<void()> handler) override;
  void removeObserver(WorkspaceObserverToken token) override;

 private:
  bool connect();
  void readEvents();
  std::optional<uint32_t> currentDesktop();

  xcb_connection_t* connection_ = nullptr;  // own connection; null until the first observer
  uint32_t root_ = 0;
  uint32_t currentDesktopAtom_ = 0;
  std::optional<uint32_t> lastDesktop_;  // the desktop number last seen (none: unset)
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<WorkspaceObserverToken, std::function<void()>> observers_;
  WorkspaceObserverToken next_ = 1;
};

}  // namespace zendra::platform
