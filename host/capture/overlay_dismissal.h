// Records of the card's drag and Escape handling, and the event masks of its monitors.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"
#include "platform/input_event.h"

namespace zendra::host {

// One drag of the card, from "beginOverlayDrag" to the button's release.
struct OverlayDragSession {
  platform::Point startMouse;     // the pointer when the drag began, global coordinates
  platform::Rect startCardFrame;  // the card frame when the drag began
  bool didDrag = false;           // true once the pointer moved 3 points; stays true

  // Whether `mouse` is far enough from the start to count as a drag (3 points).
  bool reachesThreshold(platform::Point mouse) const;
};

// The Escape key-up still expected by the local key monitor after it dismissed the card.
struct OverlayEscapeKeyState {
  std::optional<uint16_t> pendingKeyUpCode;
};

inline constexpr uint16_t kEscapeKeyCode = 53;
// The drag starts once the squared distance from the start reaches this (3 points).
inline constexpr double kOverlayDragThresholdSquared = 9;

// Left down, left up, right down, left dragged, other down.
inline constexpr uint64_t kOverlayLocalMouseMask = 0x200004E;
// Left down, right down, other down.
inline constexpr uint64_t kOverlayGlobalMouseMask = 0x200000A;
// Key down, key up.
inline constexpr uint64_t kOverlayLocalKeyMask = 0xC00;
// Key down.
inline constexpr uint64_t kOverlayGlobalKeyMask = 0x400;

}  // namespace zendra::host
