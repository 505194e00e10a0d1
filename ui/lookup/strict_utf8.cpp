// StrictUtf8Decoder: the table-free check of the UTF-8 encoding rules (RFC 3629).
#include "ui/lookup/strict_utf8.h"

namespace zendra::ui {

namespace {

enum class Scan { Complete, Truncated, Malformed };

// Checks the sequence at text[i]; sets `length` to its length when complete.
Scan scanSequence(std::string_view text, size_t i, size_t& length) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    length = 1;
    return Scan::Complete;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // UTF-16 surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return Scan::Malformed;  // continuation byte, C0/C1 overlong leads, F5..FF
  }
  for (size_t k = 1; k < length; ++k) {
    // Truncated only when the input ends before a byte can be checked; a bad byte earlier is
    // Malformed first. E2 28 is Malformed, while E2 82 at the end is Truncated.
    if (i + k >= text.size()) return Scan::Truncated;
    unsigned char next = byte(i + k);
    unsigned char min = k == 1 ? low : 0x80;
    unsigned char max = k == 1 ? high : 0xBF;
    if (next < min || next > max) return Scan::Malformed;
  }
  return Scan::Complete;
}

[[noreturn]] void fail(long long offset) {
  throw Utf8DecodeError("Malformed UTF-8 at byte " + std::to_string(offset));
}

}  // namespace

std::string StrictUtf8Decoder::decode(std::string_view bytes) {
  std::string text;
  std::string_view input = bytes;
  if (!pending_.empty()) {
    text = std::move(pending_);
    pending_.clear();
    text.append(bytes);
    input = text;
  }
  // base is the stream offset of input[0]. With offset_ 10, two pending bytes and a 5-byte chunk,
  // input has 7 bytes and base is 8, where the pending bytes began.
  long long base = offset_ - static_cast<long long>(input.size() - bytes.size());
  size_t i = 0;
  while (i < input.size()) {
    // ASCII runs are the common case: skip them eight bytes at a time.
    while (i + 8 <= input.size()) {
      uint64_t word;
      __builtin_memcpy(&word, input.data() + i, 8);
      // The mask tests the high bit of each of the eight bytes; any non-ASCII byte stops the skip
      // and is handled by scanSequence.
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= input.size()) break;
    size_t length = 0;
    Scan scan = scanSequence(input, i, length);
    if (scan == Scan::Malformed) fail(base + static_cast<long long>(i));
    if (scan == Scan::Truncated) {
      // Truncated only happens at the end of input, so the tail held back is the 1 to 3 bytes of a
      // started sequence.
      pending_.assign(input.substr(i));
      break;
    }
    i += length;
  }
  offset_ += static_cast<long long>(bytes.size());
  size_t complete = input.size() - pending_.size();
  // Empty text means nothing was pending, so the result is cut straight from `bytes` without an
  // extra copy.
  if (text.empty()) return std::string(input.substr(0, complete));
  text.resize(complete);
  return text;
}

void StrictUtf8Decoder::finish() {
  // The error names the offset where the unfinished sequence started.
  if (!pending_.empty()) fail(offset_ - static_cast<long long>(pending_.size()));
}

std::string StrictUtf8Decoder::decodeAll(std::string_view bytes) {
  StrictUtf8Decoder decoder;
  std::string text = decoder.decode(bytes);
  decoder.finish();
  return text;
}

}  // namespace zendra::ui
