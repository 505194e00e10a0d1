// Records the panel engine reads from the host, by the records' lenient number rules.
#include "ui/lookup/native_records.h"

#include "ui/lookup/record_fields.h"

namespace zendra::ui {

using toolkit::EncodableBytes;
using toolkit::EncodableList;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

namespace {

// A missing value, or one that is neither bytes nor a list, gives empty bytes. A list such as
// [256, -1, 2.6, "x"] becomes 0, 255, 3, 0: toInt rounds doubles and the mask keeps the low byte.
EncodableBytes bytesFrom(const EncodableValue* value) {
  if (value == nullptr) return {};
  if (const auto* bytes = value->getIf<EncodableBytes>()) return *bytes;
  EncodableBytes converted;
  if (const auto* list = value->getIf<EncodableList>()) {
    converted.reserve(list->size());
    // Each element is taken modulo 256, like a typed byte list would store it; elements that
    // are not integers count as 0.
    for (const EncodableValue& element : *list)
      converted.push_back(static_cast<uint8_t>(fields::toInt(&element) & 0xFF));
  }
  return converted;
}

}  // namespace

NativeCapture NativeCapture::fromMap(const EncodableMap& map) {
  NativeCapture capture;
  capture.imageBytes = bytesFrom(fields::find(map, "imageBytes"));
  // Missing or non-numeric coordinates become NaN, not 0.
  capture.hotspotX = fields::toDouble(fields::find(map, "hotspotX"));
  capture.hotspotY = fields::toDouble(fields::find(map, "hotspotY"));
  capture.mouseX = fields::toDouble(fields::find(map, "mouseX"));
  capture.mouseY = fields::toDouble(fields::find(map, "mouseY"));
  // The image size and timings are read and dropped; these readers never throw, so they cannot
  // fail the capture.
  fields::toDouble(fields::find(map, "imageWidth"));
  fields::toDouble(fields::find(map, "imageHeight"));
  fields::toInt(fields::find(map, "captureMs"));
  fields::toInt(fields::find(map, "encodeMs"));
  return capture;
}

HotKeyEvent HotKeyEvent::fromMap(const EncodableMap& map) {
  HotKeyEvent event;
  event.mouseX = fields::toDouble(fields::find(map, "mouseX"));
  event.mouseY = fields::toDouble(fields::find(map, "mouseY"));
  // source stays "hotkey" when missing or null; text of another kind throws RecordTypeError.
  event.source = fields::text(map, "source", "hotkey");
  return event;
}

OverlayDismissEvent OverlayDismissEvent::fromMap(const EncodableMap& map) {
  OverlayDismissEvent event;
  // A reason that is missing, not text or blank keeps "unknown" without throwing; a non-blank
  // reason is kept untrimmed.
  if (const EncodableValue* reason = fields::find(map, "reason"))
    if (const auto* text = reason->getIf<std::string>(); text && !fields::isBlank(*text))
      event.reason = *text;
  return event;
}

}  // namespace zendra::ui
