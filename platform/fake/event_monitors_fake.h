// Event monitors driven from tests: inject local or global events, see what is installed.
#pragma once

#include <map>

#include "platform/event_monitors.h"

namespace zendra::platform {

class FakeEventMonitors : public EventMonitors {
 public:
  MonitorToken addLocalMonitor(uint64_t eventMask, LocalHandler handler) override;
  MonitorToken addGlobalMonitor(uint64_t eventMask, GlobalHandler handler) override;
  void removeMonitor(MonitorToken token) override;

  // Delivers an event of this application to the local monitors whose mask includes it, in
  // installation order; answers whether one consumed it (later monitors then don't see it).
  bool injectLocal(const InputEvent& event);
  // Delivers an event of another application to the matching global monitors.
  void injectGlobal(const InputEvent& event);

  int localCount() const;
  int globalCount() const;
  bool isInstalled(MonitorToken token) const { return monitors_.count(token) > 0; }
  // When set, the next add answers 0 (the system declined).
  void setDeclineNext(bool decline) { declineNext_ = decline; }

 private:
  struct Monitor {
    bool local;
    uint64_t mask;
    LocalHandler localHandler;
    GlobalHandler globalHandler;
  };
  std::map<MonitorToken, Monitor> monitors_;
  MonitorToken next_ = 1;
  bool declineNext_ = false;
};

}  // namespace zendra::platform
