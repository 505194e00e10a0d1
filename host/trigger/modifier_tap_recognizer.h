// ModifierTapRecognizer: the rule that turns a press and clean release of the bound modifier
// key into a tap.
#pragma once

#include <cstdint>

#include "host/trigger/shortcut_binding.h"

namespace zendra::host {

// Fed with flags-changed events (key code, AppKit modifier flags) and told of key and mouse
// presses; answers true on the release that completes a tap. There is no time limit. A
// binding whose key is not 58, 59, 61 or 62 never produces a tap.
//
//   ModifierTapRecognizer r(ShortcutBinding::defaultBinding());
//   r.handleFlagsChanged(58, kOptionFlag);   // false: Left Option down
//   r.handleFlagsChanged(58, 0);             // true: released cleanly
struct ModifierTapRecognizer {
  explicit ModifierTapRecognizer(ShortcutBinding binding) : binding(std::move(binding)) {}

  // True exactly when this event completes a tap of the bound key.
  bool handleFlagsChanged(uint16_t keyCode, uint64_t modifierFlags);
  // A key down or a mouse down spoils a tap in progress.
  void cancelTapInProgress();
  // Forgets a tap in progress (on stop); the paired key's state is kept, it follows the
  // paired key's next event.
  void reset();

  ShortcutBinding binding;            // its keyCode is the bound key K
  bool isTrackingTap = false;         // K went down and has not come up yet
  bool isCancelled = false;           // something spoiled the current press
  bool isPairedModifierDown = false;  // the same modifier on the other side is held
};

}  // namespace zendra::host
