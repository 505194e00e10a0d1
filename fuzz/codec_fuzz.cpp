// Feeds arbitrary bytes to the message codec, the method-call decoder and the reply decoder;
// whatever decodes must encode back to bytes that decode to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "toolkit/standard_codec.h"

using namespace zendra::toolkit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  auto value = StandardMessageCodec::decode(bytes);
  if (value.ok()) {
    auto again = StandardMessageCodec::decode(StandardMessageCodec::encode(*value));
    if (!again.ok() || !(*again == *value)) std::abort();
  }
  auto call = StandardMethodCodec::decodeMethodCall(bytes);
  if (call.ok()) {
    auto again =
        StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(*call));
    if (!again.ok() || again->method != call->method || !(again->arguments == call->arguments))
      std::abort();
  }
  (void)StandardMethodCodec::decodeEnvelope(bytes);
  return 0;
}
