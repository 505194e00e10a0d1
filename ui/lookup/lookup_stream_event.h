// The events of a lookup stream: raw Server-Sent Events and the lookup events made from them.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "ui/lookup/lookup_records.h"

namespace zendra::ui {

// One dispatched Server-Sent Event: its name ("message" unless an event line said otherwise)
// and its data lines joined with "\n".
struct SseEvent {
  std::string event;
  std::string data;
  bool operator==(const SseEvent&) const = default;
};

// Milliseconds from sending the request to the arrival of the first stream event. Delivered
// once per stream, before the first parsed event.
struct LookupStreamTiming {
  int64_t milliseconds = 0;
};

// Text to append to one field of the entry being streamed ("entry.headword", ...).
struct LookupFieldDelta {
  std::string field;
  std::string delta;
};

// The final result of the lookup.
struct LookupCompleted {
  OcrResult result;
};

// The service reported a failure inside the stream.
struct LookupStreamFailure {
  std::string message;
};

// Exactly one of the four kinds a lookup stream delivers.
using LookupStreamEvent =
    std::variant<LookupStreamTiming, LookupFieldDelta, LookupCompleted, LookupStreamFailure>;

}  // namespace zendra::ui
