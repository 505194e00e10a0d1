// Hot keys driven by tests.
#include "platform/fake/hot_keys_fake.h"

#include <vector>

namespace zendra::platform {

HotKeyHandlerRef FakeHotKeys::installHandler(PressedHandler handler) {
  handlers_[next_] = std::move(handler);
  return next_++;
}

void FakeHotKeys::removeHandler(HotKeyHandlerRef handler) {
  handlers_.erase(handler);
}

Result<HotKeyRef, int32_t> FakeHotKeys::registerHotKey(uint16_t keyCode, uint32_t modifiers,
                                                       HotKeyId id) {
  ++attempts_;
  if (modifiers == 0) return makeError(kHotKeyInvalidErr);
  if (taken_.count({keyCode, modifiers})) return makeError(int32_t{10});
  for (const auto& [ref, r] : registrations_)
    if (r.keyCode == keyCode && r.modifiers == modifiers) return makeError(int32_t{10});
  registrations_[next_] = Registration{keyCode, modifiers, id};
  return HotKeyRef{next_++};
}

void FakeHotKeys::unregisterHotKey(HotKeyRef ref) {
  registrations_.erase(ref);
}

bool FakeHotKeys::press(uint16_t keyCode, uint32_t modifiers) {
  for (const auto& [ref, r] : registrations_)
    if (r.keyCode == keyCode && r.modifiers == modifiers) {
      deliver(r.id);
      return true;
    }
  return false;
}

void FakeHotKeys::deliver(std::optional<HotKeyId> id) {
  std::vector<PressedHandler> handlers;
  for (const auto& [ref, h] : handlers_) handlers.push_back(h);
  for (auto& h : handlers) h(id);
}

}  // namespace zendra::platform
