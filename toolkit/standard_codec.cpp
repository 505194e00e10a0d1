// The standard message codec and method codec.
#include "toolkit/standard_codec.h"

#include <cstring>

namespace zendra::toolkit {
namespace {

// Every encoded value begins with one of these tag bytes.
enum Tag : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt = 3,
  kDouble = 4,
  kString = 5,
  kBytes = 6,
  kList = 7,
  kMap = 8,
};

class Writer {
 public:
  explicit Writer(QByteArray& out) : out_(out) {}

  void byte(uint8_t b) { out_.append(static_cast<char>(b)); }
  // Sizes use 7 bits per byte, low bits first, with the high bit set on every byte but the last.
  // For example, 300 is written as 0xAC 0x02, and 0 as a single 0x00.
  void size(uint64_t n) {
    do {
      uint8_t b = n & 0x7f;
      n >>= 7;
      byte(n ? (b | 0x80) : b);
    } while (n);
  }
  void raw(const void* data, size_t n) {
    out_.append(static_cast<const char*>(data), static_cast<qsizetype>(n));
  }
  // Always little-endian, whatever the host order: 1 is written as 01 00 00 00 00 00 00 00.
  void fixed64(uint64_t v) {
    uint8_t buf[8];
    for (int i = 0; i < 8; ++i) buf[i] = static_cast<uint8_t>(v >> (8 * i));
    raw(buf, 8);
  }
  void string(const std::string& s) {
    size(s.size());
    raw(s.data(), s.size());
  }

  void value(const EncodableValue& v) {
    using K = EncodableValue::Kind;
    switch (v.kind()) {
      case K::Null: byte(kNull); break;
      // A bool is carried by the tag alone, with no payload.
      case K::Bool: byte(*v.getIf<bool>() ? kTrue : kFalse); break;
      case K::Int:
        byte(kInt);
        // The two's-complement bits are written, so -1 becomes eight 0xFF bytes, and the reader
        // turns them back into -1.
        fixed64(static_cast<uint64_t>(*v.getIf<int64_t>()));
        break;
      case K::Double: {
        byte(kDouble);
        uint64_t bits;
        const double d = *v.getIf<double>();
        // memcpy copies the exact IEEE bit pattern without breaking aliasing rules; NaN payloads
        // survive the round trip.
        std::memcpy(&bits, &d, 8);
        fixed64(bits);
        break;
      }
      case K::String:
        byte(kString);
        string(*v.getIf<std::string>());
        break;
      case K::Bytes: {
        const auto& b = *v.getIf<EncodableBytes>();
        byte(kBytes);
        size(b.size());
        raw(b.data(), b.size());
        break;
      }
      case K::List: {
        const auto& l = *v.getIf<EncodableList>();
        byte(kList);
        size(l.size());
        for (const auto& item : l) value(item);
        break;
      }
      case K::Map: {
        const auto& m = *v.getIf<EncodableMap>();
        byte(kMap);
        size(m.size());
        // Map keys are always strings, written as size plus bytes with no tag; entries follow
        // EncodableMap's own iteration order.
        for (const auto& [key, item] : m) {
          string(key);
          value(item);
        }
        break;
      }
    }
  }

 private:
  QByteArray& out_;
};

class Reader {
 public:
  // The reader points into `in`, so that buffer must stay alive and unchanged while it reads.
  explicit Reader(const QByteArray& in)
      : p_(reinterpret_cast<const uint8_t*>(in.constData())), end_(p_ + in.size()) {}

  bool atEnd() const { return p_ == end_; }
  const std::string& error() const { return error_; }

  bool byte(uint8_t& b) {
    if (p_ == end_) return fail("truncated");
    b = *p_++;
    return true;
  }
  bool size(uint64_t& n) {
    n = 0;
    // At most ten bytes (shifts 0, 7, …, 63) are read before the size is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!byte(b)) return false;
      n |= uint64_t{b & 0x7fu} << shift;
      // Every size is capped at the bytes still unread, so a string or byte block can never run
      // past the end, and a list or map count stays bounded too.
      if (!(b & 0x80)) return n <= remaining() ? true : fail("size past the end");
    }
    return fail("size too long");
  }
  bool fixed64(uint64_t& v) {
    if (remaining() < 8) return fail("truncated");
    v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{p_[i]} << (8 * i);
    p_ += 8;
    return true;
  }
  bool string(std::string& s) {
    uint64_t n;
    if (!size(n)) return false;
    // size() has already capped n at the bytes left, so this copy and the advance stay inside the
    // input.
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }

  bool value(EncodableValue& out, int depth) {
    // The top level is depth 0 and each list or map adds one, which bounds the recursion on
    // hostile nesting.
    if (depth > StandardMessageCodec::kMaxDepth) return fail("nested too deeply");
    uint8_t tag;
    if (!byte(tag)) return false;
    switch (tag) {
      case kNull: out = EncodableValue(); return true;
      case kTrue: out = EncodableValue(true); return true;
      case kFalse: out = EncodableValue(false); return true;
      case kInt: {
        uint64_t v;
        if (!fixed64(v)) return false;
        out = EncodableValue(static_cast<int64_t>(v));
        return true;
      }
      case kDouble: {
        uint64_t bits;
        if (!fixed64(bits)) return false;
        double d;
        std::memcpy(&d, &bits, 8);
        out = EncodableValue(d);
        return true;
      }
      case kString: {
        std::string s;
        if (!string(s)) return false;
        out = EncodableValue(std::move(s));
        return true;
      }
      case kBytes: {
        uint64_t n;
        if (!size(n)) return false;
        // As with strings, n was already checked against the remaining bytes.
        out = EncodableValue(EncodableBytes(p_, p_ + n));
        p_ += n;
        return true;
      }
      case kList: {
        uint64_t n;
        if (!size(n)) return false;  // every item takes at least one byte, so n <= remaining
        EncodableList list;
        // The reservation is bounded by the input length, thanks to the check in size().
        list.reserve(n);
        for (uint64_t i = 0; i < n; ++i) {
          // The item is decoded in place at the back; on failure the partly built list is simply
          // dropped.
          list.emplace_back();
          if (!value(list.back(), depth + 1)) return false;
        }
        out = EncodableValue(std::move(list));
        return true;
      }
      case kMap: {
        uint64_t n;
        if (!size(n)) return false;
        EncodableMap map;
        for (uint64_t i = 0; i < n; ++i) {
          std::string key;
          if (!string(key)) return false;
          EncodableValue item;
          if (!value(item, depth + 1)) return false;
          // With duplicate keys, the last value wins.
          map.insert_or_assign(std::move(key), std::move(item));
        }
        out = EncodableValue(std::move(map));
        return true;
      }
      default: return fail("unknown kind " + std::to_string(tag));
    }
  }

 private:
  uint64_t remaining() const { return static_cast<uint64_t>(end_ - p_); }
  // Only the first reason is kept, so the innermost cause survives as the outer levels also fail.
  bool fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  std::string error_;
};

}  // namespace

QByteArray StandardMessageCodec::encode(const EncodableValue& value) {
  QByteArray out;
  Writer(out).value(value);
  return out;
}

Result<EncodableValue, CodecError> StandardMessageCodec::decode(const QByteArray& bytes) {
  Reader reader(bytes);
  EncodableValue value;
  if (!reader.value(value, 0)) return makeError(CodecError{reader.error()});
  // The buffer must hold exactly one value: for example, a valid value followed by one extra byte
  // is refused.
  if (!reader.atEnd()) return makeError(CodecError{"trailing bytes"});
  return value;
}

MethodResponse MethodResponse::success(EncodableValue value) {
  MethodResponse r;
  r.kind_ = Kind::Success;
  r.value_ = std::move(value);
  return r;
}

MethodResponse MethodResponse::error(MethodError error) {
  MethodResponse r;
  r.kind_ = Kind::Error;
  r.error_ = std::move(error);
  return r;
}

MethodResponse MethodResponse::notImplemented() {
  // A default-constructed response is the "not implemented" kind.
  return MethodResponse();
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  QByteArray out;
  Writer w(out);
  // A call is two values back to back: the method name as a string, then the arguments.
  w.value(EncodableValue(call.method));
  w.value(call.arguments);
  return out;
}

Result<MethodCall, CodecError> StandardMethodCodec::decodeMethodCall(const QByteArray& bytes) {
  Reader reader(bytes);
  EncodableValue name;
  MethodCall call;
  // The first decoding failure is the one reported.
  if (!reader.value(name, 0) || !reader.value(call.arguments, 0))
    return makeError(CodecError{reader.error()});
  if (!reader.atEnd()) return makeError(CodecError{"trailing bytes"});
  const auto* method = name.getIf<std::string>();
  // A well-formed value that is not a string, such as an int, is rejected as a method name.
  if (!method) return makeError(CodecError{"method name is not a string"});
  call.method = *method;
  return call;
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
  QByteArray out;
  Writer w(out);
  w.byte(0);
  w.value(value);
  return out;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const MethodError& error) {
  QByteArray out;
  Writer w(out);
  // A 1 byte marks an error envelope, followed by code, message and details as three values.
  w.byte(1);
  w.value(EncodableValue(error.code));
  w.value(EncodableValue(error.message));
  w.value(error.details);
  return out;
}

MethodResponse StandardMethodCodec::decodeEnvelope(const QByteArray& bytes) {
  // Empty bytes are the "not implemented" reply that MethodResult::notImplemented sends.
  if (bytes.isEmpty()) return MethodResponse::notImplemented();
  Reader reader(bytes);
  uint8_t tag = 0;
  // The buffer is not empty, so this read always succeeds.
  reader.byte(tag);
  // Any reply that cannot be decoded becomes an error response with the code "decode_error" rather
  // than a failure of the caller.
  auto broken = [&](const std::string& why) {
    return MethodResponse::error({"decode_error", "Undecodable reply: " + why, {}});
  };
  if (tag == 0) {
    EncodableValue value;
    if (!reader.value(value, 0)) return broken(reader.error());
    if (!reader.atEnd()) return broken("trailing bytes");
    return MethodResponse::success(std::move(value));
  }
  if (tag == 1) {
    EncodableValue code, message, details;
    if (!reader.value(code, 0) || !reader.value(message, 0) || !reader.value(details, 0))
      return broken(reader.error());
    if (!reader.atEnd()) return broken("trailing bytes");
    const auto* c = code.getIf<std::string>();
    const auto* m = message.getIf<std::string>();
    if (!c) return broken("error code is not a string");
    // The code must be a string; a message that is not a string becomes empty.
    return MethodResponse::error({*c, m ? *m : std::string(), std::move(details)});
  }
  // Any first byte other than 0 or 1 is refused.
  return broken("unknown envelope " + std::to_string(tag));
}

}  // namespace zendra::toolkit
