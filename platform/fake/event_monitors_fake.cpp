// Event monitors driven from tests.
#include "platform/fake/event_monitors_fake.h"

#include <vector>

namespace zendra::platform {

MonitorToken FakeEventMonitors::addLocalMonitor(uint64_t eventMask, LocalHandler handler) {
  if (declineNext_) {
    declineNext_ = false;
    return 0;
  }
  monitors_[next_] = Monitor{true, eventMask, std::move(handler), nullptr};
  return next_++;
}

MonitorToken FakeEventMonitors::addGlobalMonitor(uint64_t eventMask, GlobalHandler handler) {
  if (declineNext_) {
    declineNext_ = false;
    return 0;
  }
  monitors_[next_] = Monitor{false, eventMask, nullptr, std::move(handler)};
  return next_++;
}

void FakeEventMonitors::removeMonitor(MonitorToken token) {
  monitors_.erase(token);
}

bool FakeEventMonitors::injectLocal(const InputEvent& event) {
  // Handlers may add or remove monitors: walk a snapshot of the tokens.
  std::vector<MonitorToken> tokens;
  for (const auto& [token, m] : monitors_)
    if (m.local && (m.mask & eventMaskBit(event.type))) tokens.push_back(token);
  for (MonitorToken token : tokens) {
    auto it = monitors_.find(token);
    if (it == monitors_.end()) continue;
    LocalHandler handler = it->second.localHandler;
    if (handler(event)) return true;
  }
  return false;
}

void FakeEventMonitors::injectGlobal(const InputEvent& event) {
  std::vector<MonitorToken> tokens;
  for (const auto& [token, m] : monitors_)
    if (!m.local && (m.mask & eventMaskBit(event.type))) tokens.push_back(token);
  for (MonitorToken token : tokens) {
    auto it = monitors_.find(token);
    if (it == monitors_.end()) continue;
    GlobalHandler handler = it->second.globalHandler;
    handler(event);
  }
}

int FakeEventMonitors::localCount() const {
  int n = 0;
  for (const auto& [token, m] : monitors_) n += m.local ? 1 : 0;
  return n;
}

int FakeEventMonitors::globalCount() const {
  int n = 0;
  for (const auto& [token, m] : monitors_) n += m.local ? 0 : 1;
  return n;
}

}  // namespace zendra::platform
