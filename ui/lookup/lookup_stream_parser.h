// LookupStreamParser: the lookup service's event stream as SseEvents and lookup events.
#pragma once

#include <QCoroAsyncGenerator>
#include <optional>
#include <string>

#include "ui/lookup/lookup_stream_event.h"

namespace zendra::ui {

// Stateless; one shared instance serves every lookup.
//
//   const LookupStreamParser& parser = LookupStreamParser::shared();
//   QCORO_FOREACH(const SseEvent& sse, parser.parseSse(std::move(chunks))) {
//     if (auto event = parser.lookupEventFromSse(sse, x, y)) ...
//   }
class LookupStreamParser {
 public:
  static const LookupStreamParser& shared();

  // The SseEvents of a body delivered as chunks of decoded text, produced lazily as the chunks
  // arrive. Destroying the returned generator stops parsing and destroys `chunks` (which
  // cancels their source); errors of `chunks` pass through to the consumer.
  QCoro::AsyncGenerator<SseEvent> parseSse(QCoro::AsyncGenerator<std::string> chunks) const;

  // The lookup event carried by `event`, or none ("[DONE]", unknown event names). Throws
  // JsonSyntaxError for data that is not JSON, OcrException "invalid_stream_event" for JSON
  // that is not an object, and RecordTypeError for a final result of the wrong shape.
  // The fallbacks (the capture's pointer) serve only the final result's mouseX/mouseY.
  std::optional<LookupStreamEvent> lookupEventFromSse(const SseEvent& event, double fallbackMouseX,
                                                      double fallbackMouseY) const;
};

}  // namespace zendra::ui
