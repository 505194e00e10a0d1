// The standard message codec and method codec: how values, calls and replies become bytes.
#pragma once

#include <QByteArray>
#include <string>

#include "toolkit/encodable_value.h"
#include "toolkit/result.h"

namespace zendra::toolkit {

// Why a byte string could not be decoded.
struct CodecError {
  std::string message;
};

// Encodes EncodableValues to bytes and back. Layout: a kind byte, then the payload; sizes are
// unsigned LEB128; integers and doubles are 8 bytes little-endian; map keys are strings.
// Decoding never trusts the input: truncation, unknown kinds, trailing bytes, sizes past the
// end and nesting deeper than kMaxDepth are errors, never crashes.
class StandardMessageCodec {
 public:
  static constexpr int kMaxDepth = 256;

  static QByteArray encode(const EncodableValue& value);
  static Result<EncodableValue, CodecError> decode(const QByteArray& bytes);
};

// A method call: a name and one argument value.
struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

// An error reply of a method channel. `details` is null throughout this system.
struct MethodError {
  std::string code;
  std::string message;
  EncodableValue details;

  bool operator==(const MethodError&) const = default;
};

// A reply as the caller sees it: success(value), error(...) or not implemented.
class MethodResponse {
 public:
  enum class Kind { Success, Error, NotImplemented };

  static MethodResponse success(EncodableValue value = {});
  static MethodResponse error(MethodError error);
  static MethodResponse notImplemented();

  Kind kind() const { return kind_; }
  bool isSuccess() const { return kind_ == Kind::Success; }
  bool isError() const { return kind_ == Kind::Error; }
  bool isNotImplemented() const { return kind_ == Kind::NotImplemented; }
  // The success value (null for the other kinds).
  const EncodableValue& value() const { return value_; }
  // The error (empty for the other kinds).
  const MethodError& methodError() const { return error_; }

 private:
  Kind kind_ = Kind::NotImplemented;
  EncodableValue value_;
  MethodError error_;
};

// Method calls and reply envelopes on top of StandardMessageCodec. A not-implemented reply is
// the empty byte string.
class StandardMethodCodec {
 public:
  static QByteArray encodeMethodCall(const MethodCall& call);
  static Result<MethodCall, CodecError> decodeMethodCall(const QByteArray& bytes);

  static QByteArray encodeSuccessEnvelope(const EncodableValue& value);
  static QByteArray encodeErrorEnvelope(const MethodError& error);
  // Any reply bytes, including the empty not-implemented reply. Undecodable bytes become an
  // error reply with code "decode_error".
  static MethodResponse decodeEnvelope(const QByteArray& bytes);
};

}  // namespace zendra::toolkit
