// Local and global event monitors on the desktop: a Qt application event filter for this
// application's events, XInput2 raw events for everyone else's.
#pragma once

#include <QObject>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/event_monitors.h"

namespace zendra::platform {

// Local monitors see this application's key and mouse events before its windows do and may
// consume them; global monitors see session-wide key and button events that do not go to this
// application's windows. Key codes are macOS codes, flags AppKit flags, types AppKit types.
class X11EventMonitors : public QObject, public EventMonitors {
 public:
  X11EventMonitors();
  ~X11EventMonitors() override;

  MonitorToken addLocalMonitor(uint64_t eventMask, LocalHandler handler) override;
  // Answers 0 when the desktop offers no global input.
  MonitorToken addGlobalMonitor(uint64_t eventMask, GlobalHandler handler) override;
  void removeMonitor(MonitorToken token) override;

  // Turns a Qt event into the monitors' form; answers false for events they do not watch.
  // Modifier keys become flags changed with the flags after the event. Public for tests.
  bool translate(QEvent* event, InputEvent& out);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Local {
    uint64_t mask;
    LocalHandler handler;
  };
  struct Global {
    int listener;  // the raw-input listener id
  };
  std::map<MonitorToken, Local> locals_;
  std::map<MonitorToken, Global> globals_;
  MonitorToken next_ = 1;
  bool filterInstalled_ = false;
  std::set<uint16_t> heldModifiers_;  // modifier keys held, as seen by this application
  // One key event as Qt offers it several times (override, window, widgets).
  struct KeyIdentity {
    bool press;
    quint32 scanCode;
    int key;
    quint64 timestamp;
    bool operator==(const KeyIdentity&) const = default;
  };
  std::optional<std::pair<KeyIdentity, bool>> lastKey_;  // and whether it was consumed
};

}  // namespace zendra::platform
