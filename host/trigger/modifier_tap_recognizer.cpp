// ModifierTapRecognizer: the tap rule.
#include "host/trigger/modifier_tap_recognizer.h"

#include <optional>

#include "platform/input_event.h"

namespace zendra::host {
namespace {

using namespace platform;

// Per bound key K: its paired key P, its flag F and the mask O of the other modifiers (Caps
// Lock counts as another modifier, so no tap is recognised while it is on).
struct TapKeyConstants {
  uint16_t paired;
  uint64_t flag;
  uint64_t others;
};

constexpr uint64_t kOthersOfOption =
    kCapsLockFlag | kShiftFlag | kControlFlag | kCommandFlag | kFunctionFlag;  // 0x970000
constexpr uint64_t kOthersOfControl =
    kCapsLockFlag | kShiftFlag | kOptionFlag | kCommandFlag | kFunctionFlag;  // 0x9B0000

std::optional<TapKeyConstants> constantsFor(uint16_t key) {
  switch (key) {
    case 58: return TapKeyConstants{61, kOptionFlag, kOthersOfOption};
    case 61: return TapKeyConstants{58, kOptionFlag, kOthersOfOption};
    case 59: return TapKeyConstants{62, kControlFlag, kOthersOfControl};
    case 62: return TapKeyConstants{59, kControlFlag, kOthersOfControl};
    default: return std::nullopt;
  }
}

}  // namespace

bool ModifierTapRecognizer::handleFlagsChanged(uint16_t k, uint64_t f) {
  const auto c = constantsFor(binding.keyCode);
  if (!c) return false;
  const bool hasF = (f & c->flag) != 0;
  const bool hasOthers = (f & c->others) != 0;
  if (k == c->paired) {
    isPairedModifierDown = hasF;
    if (isTrackingTap) isCancelled = true;
    return false;
  }
  if (k != binding.keyCode) {
    if (isTrackingTap) isCancelled = true;
    return false;
  }
  if (!isTrackingTap) {
    if (hasF) {
      isTrackingTap = true;
      isCancelled = isPairedModifierDown || hasOthers;
    }
    return false;
  }
  if (hasF) {
    // K's own event while it is down is its release. With the paired key still held, F stays
    // set and the release would go unseen, leaving the next real tap to be taken for this
    // press's release: end the (spoiled) press here instead.
    if (isPairedModifierDown) {
      reset();
      return false;
    }
    if (hasOthers) isCancelled = true;
    return false;
  }
  const bool tap = !isCancelled && !isPairedModifierDown && !hasOthers;
  isTrackingTap = false;
  isCancelled = false;
  return tap;
}

void ModifierTapRecognizer::cancelTapInProgress() {
  if (isTrackingTap) isCancelled = true;
}

void ModifierTapRecognizer::reset() {
  isTrackingTap = false;
  isCancelled = false;
}

}  // namespace zendra::host
