// LookupStreamParser: lazy SSE parsing over a chunk stream and the lookup event mapping.
#include "ui/lookup/lookup_stream_parser.h"

#include "ui/lookup/json_value.h"
#include "ui/lookup/ocr_exception.h"
#include "ui/lookup/record_fields.h"
#include "ui/lookup/sse_decoder.h"

namespace zendra::ui {

using toolkit::EncodableMap;
using toolkit::EncodableValue;

// The function-local static is built on first use, with initialisation that C++ makes thread-safe,
// and is shared afterwards.
const LookupStreamParser& LookupStreamParser::shared() {
  static const LookupStreamParser parser;
  return parser;
}

QCoro::AsyncGenerator<SseEvent> LookupStreamParser::parseSse(
    QCoro::AsyncGenerator<std::string> chunks) const {
  SseDecoder decoder;
  std::vector<SseEvent> ready;
  // Awaiting begin() pulls the first chunk; an empty body goes straight to finish.
  auto chunk = co_await chunks.begin();
  while (chunk != chunks.end()) {
    // feed appends only events it has completed; ready is cleared after yielding so no event is
    // delivered twice.
    decoder.feed(*chunk, ready);
    for (SseEvent& event : ready) co_yield std::move(event);
    ready.clear();
    co_await ++chunk;
  }
  // Once the chunks end, finish gets the chance to add events the decoder still holds.
  decoder.finish(ready);
  for (SseEvent& event : ready) co_yield std::move(event);
}

std::optional<LookupStreamEvent> LookupStreamParser::lookupEventFromSse(
    const SseEvent& event, double fallbackMouseX, double fallbackMouseY) const {
  // The data is trimmed before the "[DONE]" check, so " [DONE]\n" also yields no event instead of
  // a JSON error.
  if (fields::trimmed(event.data) == "[DONE]") return std::nullopt;
  EncodableValue decoded = decodeJson(event.data);
  const auto* map = decoded.getIf<EncodableMap>();
  if (map == nullptr) throw OcrException("invalid_stream_event");
  if (event.event == "lookup.field.delta") {
    // The seq value is read and not kept.
    fields::streamInt(fields::find(*map, "seq"));
    return LookupFieldDelta{fields::text(*map, "field"), fields::text(*map, "delta")};
  }
  if (event.event == "lookup.completed")
    return LookupCompleted{OcrResult::fromMap(*map, fallbackMouseX, fallbackMouseY)};
  // A missing or null message becomes "Lookup stream failed".
  if (event.event == "lookup.error")
    return LookupStreamFailure{fields::text(*map, "message", "Lookup stream failed")};
  // Unknown event names yield nothing rather than failing, so the stream keeps going past them.
  return std::nullopt;
}

}  // namespace zendra::ui
