// Feeds arbitrary bytes to the lookup client's stream path as the service's reply body: strict
// UTF-8 decoding in chunks, the event-stream decoder, and the lookup events and records made
// from each event; the same body as one JSON reply goes to the pronunciation record. Only the
// client's documented error types may come out, and the chunking must not change the events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ui/lookup/json_value.h"
#include "ui/lookup/lookup_stream_parser.h"
#include "ui/lookup/ocr_exception.h"
#include "ui/lookup/record_fields.h"
#include "ui/lookup/sse_decoder.h"
#include "ui/lookup/strict_utf8.h"

using namespace zendra::ui;

namespace {

// The events of `body` split into chunks whose sizes come from `sizes` (cycled; 0 = 1 byte),
// or nothing when the body is not UTF-8.
std::optional<std::vector<SseEvent>> decodeChunked(std::string_view body, std::string_view sizes) {
  StrictUtf8Decoder utf8;
  SseDecoder sse;
  std::vector<SseEvent> events;
  try {
    size_t turn = 0;
    while (!body.empty()) {
      size_t size = sizes.empty() ? body.size()
                                  : static_cast<unsigned char>(sizes[turn++ % sizes.size()]) % 17;
      size = std::min(std::max<size_t>(size, 1), body.size());
      sse.feed(utf8.decode(body.substr(0, size)), events);
      body.remove_prefix(size);
    }
    utf8.finish();
  } catch (const Utf8DecodeError&) {
    return std::nullopt;
  }
  sse.finish(events);
  return events;
}

void readEvent(const SseEvent& event) {
  try {
    (void)LookupStreamParser::shared().lookupEventFromSse(event, 10.5, 20.25);
  } catch (const JsonSyntaxError&) {
  } catch (const OcrException&) {
  } catch (const RecordTypeError&) {
  }
}

void readPronunciation(std::string_view body) {
  try {
    const auto decoded = decodeJson(StrictUtf8Decoder::decodeAll(body));
    if (const auto* map = decoded.getIf<zendra::toolkit::EncodableMap>())
      (void)PronunciationResult::fromMap(*map);
  } catch (const Utf8DecodeError&) {
  } catch (const JsonSyntaxError&) {
  } catch (const RecordTypeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte tells how many of the following bytes give the chunk sizes.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t sizeBytes = input.empty() ? 0 : std::min<size_t>(input[0] & 0x0F, input.size() - 1);
  const std::string_view sizes = input.substr(input.empty() ? 0 : 1, sizeBytes);
  const std::string_view body = input.substr(input.empty() ? 0 : 1 + sizeBytes);

  const auto whole = decodeChunked(body, {});
  const auto chunked = decodeChunked(body, sizes);
  if (whole.has_value() != chunked.has_value()) std::abort();
  if (whole && *whole != *chunked) std::abort();
  if (whole)
    for (const SseEvent& event : *whole) readEvent(event);
  readPronunciation(body);
  return 0;
}
