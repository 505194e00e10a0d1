// Round trips and malformed input of the standard message and method codecs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "toolkit/standard_codec.h"

using namespace zendra::toolkit;

namespace {

// Encodes then decodes v; on failure it records a non-fatal failure and returns a placeholder
// string, so the caller's comparison fails readably instead of dereferencing a failed result.
EncodableValue roundTrip(const EncodableValue& v) {
  auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(v));
  EXPECT_TRUE(decoded.ok()) << (decoded.ok() ? "" : decoded.error().message);
  return decoded.ok() ? *decoded : EncodableValue("<decode failed>");
}

struct RoundTripCase {
  const char* name;
  EncodableValue value;
};

class CodecRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Checking kind first catches a value that compares equal but came back as another kind.
TEST_P(CodecRoundTrip, DecodesToAnEqualValueOfTheSameKind) {
  const auto& value = GetParam().value;
  const EncodableValue back = roundTrip(value);
  EXPECT_EQ(back.kind(), value.kind());
  // The nan case passes only if EncodableValue equality counts NaN equal to NaN, which plain
  // double comparison never does.
  EXPECT_EQ(back, value) << back.debugString() << " vs " << value.debugString();
}

// 600 * 1024 = 614400 bytes, more than 65535, so no size that fits in 16 bits could describe it;
// byte i is (i * 31 + 7) mod 256, e.g. i = 9 gives 286, stored as 30, so a dropped or shifted byte
// changes the content.
EncodableBytes largeBytes() {
  EncodableBytes b(600 * 1024);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 31 + 7);
  return b;
}

// Each case's name becomes the test-name suffix, so names must stay unique and use only letters,
// digits or underscores as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, CodecRoundTrip,
    ::testing::Values(
        RoundTripCase{"null", EncodableValue()}, RoundTripCase{"true", EncodableValue(true)},
        RoundTripCase{"false", EncodableValue(false)}, RoundTripCase{"zero", EncodableValue(0)},
        RoundTripCase{"int64max", EncodableValue(std::numeric_limits<int64_t>::max())},
        RoundTripCase{"int64min", EncodableValue(std::numeric_limits<int64_t>::min())},
        RoundTripCase{"double", EncodableValue(0.1 + 0.2)},
        RoundTripCase{"negzero", EncodableValue(-0.0)},
        RoundTripCase{"nan", EncodableValue(std::nan(""))},
        RoundTripCase{"inf", EncodableValue(std::numeric_limits<double>::infinity())},
        RoundTripCase{"neginf", EncodableValue(-std::numeric_limits<double>::infinity())},
        RoundTripCase{"emptyString", EncodableValue("")},
        RoundTripCase{"nonAscii", EncodableValue("查词 — naïve ☕ \xF0\x9F\x98\x80")},
        RoundTripCase{"nulInString", EncodableValue(std::string("a\0b", 3))},
        RoundTripCase{"emptyBytes", EncodableValue(EncodableBytes{})},
        RoundTripCase{"largeBytes", EncodableValue(largeBytes())},
        RoundTripCase{"emptyList", EncodableValue(EncodableList{})},
        RoundTripCase{"emptyMap", EncodableValue(EncodableMap{})},
        RoundTripCase{"nested",
                      EncodableValue(EncodableMap{
                          {"user", EncodableMap{{"id", "u1"}, {"email", "a@b.c"}}},
                          {"list", EncodableList{1, 2.5, "x", EncodableList{}, EncodableMap{}}},
                          {"", EncodableValue()},
                          {"键", EncodableBytes{0, 255}}})},
        RoundTripCase{"longString", EncodableValue(std::string(70000, 'w'))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Codec, IntAndDoubleStayDistinct) {
  EXPECT_EQ(roundTrip(EncodableValue(1)).kind(), EncodableValue::Kind::Int);
  EXPECT_EQ(roundTrip(EncodableValue(1.0)).kind(), EncodableValue::Kind::Double);
  // Equality also compares kind, so Int 1 and Double 1.0 differ.
  EXPECT_NE(EncodableValue(1), EncodableValue(1.0));
}

TEST(Codec, MalformedBytesAreErrorsNotCrashes) {
  // good.left(n) for n from 0 to size - 1 yields every proper prefix, including the empty array,
  // and each must fail to decode.
  const QByteArray good =
      StandardMessageCodec::encode(EncodableMap{{"k", EncodableList{1, "two", EncodableBytes{3}}}});
  // Every truncation of a valid message is rejected.
  for (qsizetype n = 0; n < good.size(); ++n)
    EXPECT_FALSE(StandardMessageCodec::decode(good.left(n)).ok()) << "prefix " << n;

  const QByteArray cases[] = {
      QByteArray("\x09", 1),                      // unknown kind
      QByteArray("\x00\x00", 2),                  // trailing bytes
      QByteArray("\x05\xff\xff\xff\xff\x0f", 6),  // string size far past the end
      QByteArray("\x07\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01", 12),  // size too long
      QByteArray("\x08\x01\x01", 3),  // map entry without a value
  };
  // Each case must come back as an error result, never as a decoded value or a crash.
  for (const auto& bytes : cases) EXPECT_FALSE(StandardMessageCodec::decode(bytes).ok());

  // Nesting deeper than the limit is refused instead of exhausting the stack.
  QByteArray deep;
  // 100000 repetitions build nesting far past any depth limit, so a decoder without one would
  // recurse that deep.
  for (int i = 0; i < 100000; ++i) deep.append("\x07\x01", 2);
  deep.append('\0');
  auto result = StandardMessageCodec::decode(deep);
  ASSERT_FALSE(result.ok());
  // The error message is matched exactly, so rewording it breaks this test.
  EXPECT_EQ(result.error().message, "nested too deeply");
}

// The decoded call must give back both the method name and the arguments.
TEST(MethodCodec, CallsAndEnvelopesRoundTrip) {
  auto call = StandardMethodCodec::decodeMethodCall(
      StandardMethodCodec::encodeMethodCall({"showOverlay", EncodableMap{{"x", 1.5}}}));
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(call->method, "showOverlay");
  EXPECT_EQ(call->arguments, EncodableValue(EncodableMap{{"x", 1.5}}));

  auto success = StandardMethodCodec::decodeEnvelope(
      StandardMethodCodec::encodeSuccessEnvelope(EncodableValue("ok")));
  EXPECT_TRUE(success.isSuccess());
  EXPECT_EQ(success.value(), EncodableValue("ok"));

  auto error = StandardMethodCodec::decodeEnvelope(
      StandardMethodCodec::encodeErrorEnvelope({"bad_arguments", "Missing x", {}}));
  ASSERT_TRUE(error.isError());
  EXPECT_EQ(error.methodError().code, "bad_arguments");
  EXPECT_EQ(error.methodError().message, "Missing x");
  EXPECT_TRUE(error.methodError().details.isNull());

  // An empty reply decodes as not-implemented, not as an error.
  EXPECT_TRUE(StandardMethodCodec::decodeEnvelope(QByteArray()).isNotImplemented());
}

TEST(MethodCodec, MalformedCallsAndRepliesAreReportedAsErrors) {
  // A call is read as two encoded values back to back, a method name then arguments; the second
  // case puts the integer 7 where the name belongs, so decoding must fail.
  EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(QByteArray("\x03", 1)).ok());
  // A method name that is not a string.
  EXPECT_FALSE(
      StandardMethodCodec::decodeMethodCall(StandardMessageCodec::encode(EncodableValue(7)) +
                                            StandardMessageCodec::encode(EncodableValue()))
          .ok());
  // Every reply that cannot be read becomes an error envelope coded decode_error, so callers see
  // an ordinary error.
  for (const QByteArray& reply :
       {QByteArray("\x02", 1), QByteArray("\x00", 1), QByteArray("\x01\x03", 2)}) {
    auto r = StandardMethodCodec::decodeEnvelope(reply);
    ASSERT_TRUE(r.isError());
    EXPECT_EQ(r.methodError().code, "decode_error");
  }
}

}  // namespace
