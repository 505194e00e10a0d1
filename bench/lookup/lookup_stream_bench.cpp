// Parse-and-decode throughput of a lookup event stream against plain line splitting.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/lookup/lookup_stream_parser.h"
#include "ui/lookup/sse_decoder.h"
#include "ui/lookup/strict_utf8.h"

using namespace zendra::ui;

namespace {

// A realistic answer: a few hundred small field deltas (English and Chinese text), then the
// final result, cut into TCP-sized chunks.
std::vector<std::string> streamChunks() {
  // Both arrays are indexed by the same seq % 6, so each field always carries its own piece; for
  // example, seq 9 gives f = 3, which is "entry.meaning" with "the occurrence of ".
  const char* fields[] = {"entry.headword", "entry.phonetic", "entry.partOfSpeech",
                          "entry.meaning",  "entry.sentence", "entry.sentenceTranslation"};
  const char* pieces[] = {"ser",         "/ˌsɛr/", "noun", "the occurrence of ", "Finding it was ",
                          "在阁楼里发现"};
  std::string body;
  // The 360 deltas cover each of the six fields sixty times, with seq growing from one to three
  // digits.
  for (int seq = 0; seq < 360; ++seq) {
    int f = seq % 6;
    body += "event: lookup.field.delta\ndata: {\"seq\":" + std::to_string(seq) + ",\"field\":\"" +
            fields[f] + "\",\"delta\":\"" + pieces[f] + "\"}\n\n";
  }
  // The stream ends with one lookup.completed event holding the whole result, then a data-only
  // "[DONE]" event; every event ends with a blank line.
  body +=
      "event: lookup.completed\ndata: {\"selectedUnit\":{\"text\":\"serendipity\",\"anchorText\":"
      "\"serendipity\",\"targetLang\":\"zh-CN\",\"boundingBox\":{\"x\":12,\"y\":4,\"width\":80,"
      "\"height\":18},\"confidence\":0.97},\"entry\":{\"headword\":\"serendipity\",\"phonetic\":"
      "\"/ˌsɛrənˈdɪpɪti/\",\"partOfSpeech\":\"noun\",\"meaning\":\"The occurrence of events by "
      "chance in a happy way.\",\"sentence\":\"Finding it was pure serendipity.\","
      "\"sentenceTranslation\":\"发现它纯属意外之喜。\",\"pronunciationUrl\":null},\"error\":null,"
      "\"mouseX\":640.5,\"mouseY\":300}\n\ndata: [DONE]\n\n";
  std::vector<std::string> chunks;
  // The body is cut at fixed 1400-byte offsets that ignore event and character boundaries, so the
  // decoders are fed partial lines and can be fed split multi-byte characters. The last chunk
  // holds whatever remains.
  for (size_t at = 0; at < body.size(); at += 1400) chunks.push_back(body.substr(at, 1400));
  return chunks;
}

// The sum equals the body's size and is the per-iteration byte count behind the throughput
// figures.
size_t totalBytes(const std::vector<std::string>& chunks) {
  size_t n = 0;
  for (const auto& chunk : chunks) n += chunk.size();
  return n;
}

// The client's path: strict UTF-8, SSE framing, JSON and the lookup events.
void BM_ParseAndDecodeLookupStream(benchmark::State& state) {
  // The chunks are built once, outside the timed loop, so only decoding is measured.
  const auto chunks = streamChunks();
  const LookupStreamParser& parser = LookupStreamParser::shared();
  for (auto _ : state) {
    // New decoders are made in each iteration, so no buffered state carries from one pass of the
    // stream into the next.
    StrictUtf8Decoder utf8;
    SseDecoder sse;
    std::vector<SseEvent> events;
    size_t lookupEvents = 0;
    for (const auto& chunk : chunks) {
      // Each chunk goes through the UTF-8 decoder first; the SSE decoder then appends every event
      // completed by it to `events`.
      sse.feed(utf8.decode(chunk), events);
      for (const SseEvent& event : events)
        lookupEvents += parser.lookupEventFromSse(event, 0, 0) ? 1 : 0;
      // Clearing after each chunk parses every event exactly once.
      events.clear();
    }
    // The UTF-8 decoder is finished before the SSE decoder flushes any final event.
    utf8.finish();
    sse.finish(events);
    benchmark::DoNotOptimize(lookupEvents);
  }
  // Reported bytes are iterations times the stream size, so the result reads as decoded bytes per
  // second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(chunks)));
}
BENCHMARK(BM_ParseAndDecodeLookupStream);

// Framing only (UTF-8 and SSE, no JSON): where the time goes.
void BM_SseFramingOnly(benchmark::State& state) {
  const auto chunks = streamChunks();
  for (auto _ : state) {
    StrictUtf8Decoder utf8;
    SseDecoder sse;
    std::vector<SseEvent> events;
    for (const auto& chunk : chunks) {
      // Events are framed and dropped unparsed, which separates framing cost from JSON cost.
      sse.feed(utf8.decode(chunk), events);
      events.clear();
    }
    sse.finish(events);
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(chunks)));
}
BENCHMARK(BM_SseFramingOnly);

// Baseline: splitting the same bytes into lines, nothing else.
void BM_BaselinePlainLineSplitting(benchmark::State& state) {
  const auto chunks = streamChunks();
  for (auto _ : state) {
    std::string partial;
    size_t lines = 0;
    for (const auto& chunk : chunks) {
      std::string_view rest = chunk;
      // Each newline counts one line and drops the text through it.
      for (size_t end; (end = rest.find('\n')) != std::string_view::npos;
           rest.remove_prefix(end + 1)) {
        partial.clear();
        ++lines;
      }
      // Text after the last newline is kept, as a line decoder must do across chunks.
      partial.append(rest);
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(chunks)));
}
BENCHMARK(BM_BaselinePlainLineSplitting);

}  // namespace

BENCHMARK_MAIN();
