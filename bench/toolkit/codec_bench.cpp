// Codec round trip of a capture-sized map against a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "toolkit/standard_codec.h"

using namespace zendra::toolkit;

namespace {

// The shape of a capture reply: a ~600 KB PNG and sixteen small entries.
EncodableValue captureMap() {
  EncodableBytes png(600 * 1024);
  for (size_t i = 0; i < png.size(); ++i) png[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  EncodableMap map{{"imageBytes", std::move(png)}};
  const char* numbers[] = {"hotspotX", "hotspotY",     "imageWidth",    "imageHeight",
                           "scale",    "mouseX",       "mouseY",        "captureX",
                           "captureY", "captureWidth", "captureHeight", "screenX",
                           "screenY",  "screenWidth",  "screenHeight"};
  double v = 1.5;
  for (const char* key : numbers) map[key] = (v += 17.25);
  map["displayId"] = int64_t{69733378};
  return map;
}

void BM_CodecRoundTrip(benchmark::State& state) {
  const EncodableValue value = captureMap();
  for (auto _ : state) {
    QByteArray bytes = StandardMessageCodec::encode(value);
    auto decoded = StandardMessageCodec::decode(bytes);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(state.iterations() * 600 * 1024);
}
BENCHMARK(BM_CodecRoundTrip);

// Baseline: copying the same bytes twice (once per direction), which any transfer costs.
void BM_PlainCopyBaseline(benchmark::State& state) {
  const EncodableValue value = captureMap();
  const auto& png = *value.find("imageBytes")->getIf<EncodableBytes>();
  for (auto _ : state) {
    QByteArray bytes(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
    EncodableBytes back(static_cast<size_t>(bytes.size()));
    std::memcpy(back.data(), bytes.constData(), back.size());
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(state.iterations() * 600 * 1024);
}
BENCHMARK(BM_PlainCopyBaseline);

}  // namespace

BENCHMARK_MAIN();
