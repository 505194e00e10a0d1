// StrictUtf8Decoder: validates a byte stream as UTF-8 chunk by chunk, rejecting malformed input.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zendra::ui {

// Malformed UTF-8 in a response body (overlong forms, surrogates, code points past U+10FFFF,
// stray continuation bytes, or a sequence cut off at the end of the input).
class Utf8DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes a body that arrives in chunks. A sequence split between two chunks is held back and
// completed by the next chunk, so every text returned is whole UTF-8.
//
//   StrictUtf8Decoder decoder;
//   std::string text = decoder.decode(chunk);  // throws Utf8DecodeError
//   decoder.finish();                          // throws when the body ended mid-sequence
class StrictUtf8Decoder {
 public:
  // The text of `bytes` (with any held-back start of a sequence prepended), minus an
  // incomplete sequence at its end, which is kept for the next call.
  std::string decode(std::string_view bytes);
  // Ends the input; throws when a sequence is still incomplete.
  void finish();

  // Decodes a whole body at once (decode + finish).
  static std::string decodeAll(std::string_view bytes);

 private:
  std::string pending_;   // the first 1-3 bytes of a sequence cut by the chunk's end
  long long offset_ = 0;  // bytes consumed before this chunk, for error messages
};

}  // namespace zendra::ui
