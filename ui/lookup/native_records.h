// Records the panel engine reads from the host: the capture, trigger events and dismiss notices.
#pragma once

#include <string>

#include "toolkit/encodable_value.h"

namespace zendra::ui {

// The host's reply to "captureImageAtPointer".
struct NativeCapture {
  toolkit::EncodableBytes imageBytes;  // PNG; empty when the map had none
  double hotspotX = 0;                 // image pixels from the image's top-left; NaN when missing
  double hotspotY = 0;
  double mouseX = 0;  // the pointer in global screen points; NaN when missing
  double mouseY = 0;

  // Never fails: bytes as is, a list of integers taken modulo 256, anything else empty;
  // numbers coerced leniently.
  static NativeCapture fromMap(const toolkit::EncodableMap& map);
};

// One trigger event from the host.
struct HotKeyEvent {
  double mouseX = 0;  // NaN when missing
  double mouseY = 0;
  std::string source = "hotkey";  // "record_case" selects case recording, all else a lookup

  // Throws RecordTypeError when `source` is present and not text.
  static HotKeyEvent fromMap(const toolkit::EncodableMap& map);
  bool isRecordCase() const { return source == "record_case"; }
};

// The host's notice that it hid the card.
struct OverlayDismissEvent {
  std::string reason = "unknown";  // untrimmed; "unknown" when not text or blank

  static OverlayDismissEvent fromMap(const toolkit::EncodableMap& map);
};

}  // namespace zendra::ui
