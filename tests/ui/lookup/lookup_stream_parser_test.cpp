// The lookup event stream: SSE framing over chunks, strict UTF-8 and the lookup event mapping.
#include "ui/lookup/lookup_stream_parser.h"

#include <gtest/gtest.h>

#include <QCoroAsyncGenerator>
#include <cmath>

#include "tests/support/coro.h"
#include "ui/lookup/json_value.h"
#include "ui/lookup/ocr_exception.h"
#include "ui/lookup/record_fields.h"
#include "ui/lookup/sse_decoder.h"
#include "ui/lookup/strict_utf8.h"

namespace zendra::ui {
namespace {

using zendra::testing::runTask;

// Feeds the chunks in order into one decoder. finish() then dispatches any event still open at the
// end of input.
std::vector<SseEvent> decode(const std::vector<std::string>& chunks) {
  SseDecoder decoder;
  std::vector<SseEvent> events;
  for (const auto& chunk : chunks) decoder.feed(chunk, events);
  decoder.finish(events);
  return events;
}

struct FramingCase {
  const char* name;
  std::vector<std::string> chunks;
  // Expected events as {name, data}. The name is "message" when no event line sets it.
  std::vector<SseEvent> expected;
};

// Names the row in test output (the row holds padding bytes).
void PrintTo(const FramingCase& row, std::ostream* out) {
  *out << row.name;
}

class SseFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(SseFraming, dispatchesEventsByTheFormatRules) {
  EXPECT_EQ(decode(GetParam().chunks), GetParam().expected);
}

// A CR at the end of a chunk followed by an LF in the next ends just one line. A lone CR also ends
// a line, so "\r\r" ends an event. A line cut mid-field is buffered until its end arrives.
INSTANTIATE_TEST_SUITE_P(
    LookupStream, SseFraming,
    ::testing::Values(FramingCase{"twoDataLines", {"data: a\ndata: b\n\n"}, {{"message", "a\nb"}}},
                      FramingCase{"eventWithoutDataResetsName",
                                  {"event: lookup.error\n\ndata: x\n\n"},
                                  {{"message", "x"}}},
                      FramingCase{"spaceAfterColon",
                                  {"data:v\n\ndata: v\n\ndata:  v\n\n"},
                                  {{"message", "v"}, {"message", "v"}, {"message", " v"}}},
                      FramingCase{"bareDataLine", {"data\n\n"}, {{"message", ""}}},
                      FramingCase{"lastEventWithoutBlankLine", {"event: e\ndata: 1"}, {{"e", "1"}}},
                      FramingCase{"commentsAndOtherFields",
                                  {": keep-alive\nid: 7\nretry: 10\nevent: e\ndata: 1\n\n"},
                                  {{"e", "1"}}},
                      FramingCase{"emptyEventName", {"event:\ndata: 1\n\n"}, {{"", "1"}}},
                      FramingCase{"crLfSplitAcrossChunks",
                                  {"data: a\r", "\ndata: b\r", "\n\r", "\ndata: c\r\n\r\n"},
                                  {{"message", "a\nb"}, {"message", "c"}}},
                      FramingCase{"loneCarriageReturns",
                                  {"data: a\rdata: b\r\rdata: c"},
                                  {{"message", "a\nb"}, {"message", "c"}}},
                      FramingCase{"lineSplitMidField",
                                  {"ev", "ent: na", "me\nda", "ta: x", "yz\n", "\n"},
                                  {{"name", "xyz"}}},
                      FramingCase{"onlyBlankLines", {"\n\n\r\n"}, {}}),
    [](const auto& info) { return info.param.name; });

// Counts each chunk before yielding it, so pulled tells how many chunks the consumer has asked
// for.
QCoro::AsyncGenerator<std::string> chunksOf(std::vector<std::string> chunks, int* pulled) {
  for (std::string& chunk : chunks) {
    ++*pulled;
    co_yield std::move(chunk);
  }
}

// Takes up to count events, never advancing the iterator past the last one taken.
QCoro::Task<std::vector<SseEvent>> firstEvents(QCoro::AsyncGenerator<SseEvent> events,
                                               size_t count) {
  std::vector<SseEvent> taken;
  auto it = co_await events.begin();
  while (it != events.end() && taken.size() < count) {
    taken.push_back(*it);
    // Breaking here instead of advancing keeps the generator from pulling another chunk.
    if (taken.size() == count) break;
    co_await ++it;
  }
  co_return taken;
}

TEST(ParseSse, producesEventsLazilyAsChunksArrive) {
  int pulled = 0;
  auto events = LookupStreamParser::shared().parseSse(
      chunksOf({"data: 1\n", "\n", "data: 2\r", "\n\r\n", "data: 3\n\n"}, &pulled));
  auto first = runTask(firstEvents(std::move(events), 1)).value();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].data, "1");
  // The first event ends at the second chunk's blank line, so the parser dispatches it without
  // reading ahead.
  EXPECT_EQ(pulled, 2);  // the rest of the input was never asked for
}

TEST(ParseSse, endsWithTheLastUnterminatedEvent) {
  int pulled = 0;
  auto events =
      LookupStreamParser::shared().parseSse(chunksOf({"data: 1\r", "\n\r", "\ndata: 2"}, &pulled));
  auto all = runTask(firstEvents(std::move(events), 10)).value();
  EXPECT_EQ(all, (std::vector<SseEvent>{{"message", "1"}, {"message", "2"}}));
}

const LookupStreamParser& parser = LookupStreamParser::shared();

TEST(LookupEventFromSse, mapsTheThreeEventNames) {
  auto delta = parser.lookupEventFromSse(
      {"lookup.field.delta", R"({"seq":3.9,"field":"entry.headword","delta":"ru"})"}, 1, 2);
  ASSERT_TRUE(delta);
  auto* fieldDelta = std::get_if<LookupFieldDelta>(&*delta);
  ASSERT_TRUE(fieldDelta);
  EXPECT_EQ(fieldDelta->field, "entry.headword");
  EXPECT_EQ(fieldDelta->delta, "ru");

  // A missing delta becomes "".
  auto empty = parser.lookupEventFromSse({"lookup.field.delta", R"({"field":null})"}, 1, 2);
  EXPECT_EQ(std::get<LookupFieldDelta>(*empty).delta, "");

  // Without a message, the failure gets the default text.
  auto failure = parser.lookupEventFromSse({"lookup.error", "{}"}, 1, 2);
  EXPECT_EQ(std::get<LookupStreamFailure>(*failure).message, "Lookup stream failed");
  auto named = parser.lookupEventFromSse({"lookup.error", R"({"message":"quota"})"}, 1, 2);
  EXPECT_EQ(std::get<LookupStreamFailure>(*named).message, "quota");

  auto completed = parser.lookupEventFromSse(
      {"lookup.completed",
       R"({"selectedUnit":{"text":"run"},"entry":{"headword":"run","phonetic":"/rʌn/"},"error":null})"},
      1, 2);
  const OcrResult& result = std::get<LookupCompleted>(*completed).result;
  EXPECT_TRUE(result.hasSelection());
  EXPECT_EQ(result.entry->phonetic, "/rʌn/");
}

TEST(LookupEventFromSse, skipsDoneAndUnknownNames) {
  // [DONE] is skipped even with surrounding whitespace, and event names match case-sensitively.
  EXPECT_FALSE(parser.lookupEventFromSse({"lookup.completed", "  [DONE] \n"}, 0, 0));
  EXPECT_FALSE(parser.lookupEventFromSse({"message", R"({"field":"entry.headword"})"}, 0, 0));
  EXPECT_FALSE(parser.lookupEventFromSse({"Lookup.Completed", "{}"}, 0, 0));
}

TEST(LookupEventFromSse, rejectsMalformedDataWhateverTheName) {
  for (const char* name : {"lookup.field.delta", "message", "other"}) {
    // The data is parsed as JSON before the name is looked at, so even names that would be skipped
    // throw on bad JSON.
    EXPECT_THROW(parser.lookupEventFromSse({name, "{not json"}, 0, 0), JsonSyntaxError) << name;
    try {
      // Valid JSON that is not an object raises an OcrException with code invalid_stream_event,
      // and its what() wraps that code.
      parser.lookupEventFromSse({name, "[1,2]"}, 0, 0);
      ADD_FAILURE() << "no error for a list";
    } catch (const OcrException& error) {
      EXPECT_EQ(error.code(), "invalid_stream_event");
      EXPECT_STREQ(error.what(), "OcrException(invalid_stream_event)");
    }
  }
  // Wrong-typed fields in completed and delta events surface as RecordTypeError.
  EXPECT_THROW(parser.lookupEventFromSse({"lookup.completed", R"({"entry":{"phonetic":5}})"}, 0, 0),
               RecordTypeError);
  EXPECT_THROW(parser.lookupEventFromSse({"lookup.field.delta", R"({"delta":7})"}, 0, 0),
               RecordTypeError);
}

TEST(DecodeJson, limitsNestingAndKeepsIntegersApart) {
  // A 1000-deep array exceeds the nesting limit.
  EXPECT_THROW(decodeJson(std::string(1000, '[') + std::string(1000, ']')), JsonSyntaxError);
  // Integers stay int64_t, 3.0 stays a double, and a value too large for int64_t becomes a double.
  auto value = decodeJson(R"({"i":3,"d":3.0,"big":18446744073709551615})");
  EXPECT_TRUE(value.find("i")->is<int64_t>());
  EXPECT_TRUE(value.find("d")->is<double>());
  EXPECT_TRUE(value.find("big")->is<double>());
}

TEST(DecodeJson, numberBeyondDoubleIsASyntaxError) {
  // The stream's events are read with this decoder: the lookup must fail with its defined
  // error, not with the JSON library's own exception.
  EXPECT_THROW(decodeJson(R"({"seq":1e400})"), JsonSyntaxError);
  // An exponent too large for a double fails the same way, whatever its sign.
  EXPECT_THROW(decodeJson("-2e2222222222222222222"), JsonSyntaxError);
  EXPECT_THROW(LookupStreamParser::shared().lookupEventFromSse(
                   {"lookup.field.delta", R"({"seq":1e999,"field":"entry.meaning"})"}, 0, 0),
               JsonSyntaxError);
}

struct Utf8Case {
  const char* name;
  std::vector<std::string> chunks;
  bool valid;
};

// Names the row in test output (the row holds padding bytes).
void PrintTo(const Utf8Case& row, std::ostream* out) {
  *out << row.name;
}

class StrictUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(StrictUtf8, acceptsOnlyWellFormedText) {
  // One decoder across all chunks, so a character split over chunks must still decode.
  StrictUtf8Decoder decoder;
  std::string text;
  std::string joined;
  auto run = [&] {
    for (const auto& chunk : GetParam().chunks) {
      joined += chunk;
      text += decoder.decode(chunk);
    }
    // The error may come from decode or from finish; finish covers input that ends inside a
    // character.
    decoder.finish();
  };
  if (GetParam().valid) {
    EXPECT_NO_THROW(run());
    // For valid input, the decoded pieces join to exactly the bytes fed in.
    EXPECT_EQ(text, joined);
  } else {
    // badSecondChunk shows that a lead byte left open at a chunk end is checked against the next
    // chunk's first byte.
    EXPECT_THROW(run(), Utf8DecodeError);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LookupStream, StrictUtf8,
    ::testing::Values(Utf8Case{"ascii", {"data: hello world, long enough\n"}, true},
                      Utf8Case{
                          "chineseSplitEverywhere", {"\xE8", "\xB7", "\x91\xE6\xAD\xA5"}, true},
                      Utf8Case{"fourByteSplit", {"a\xF0\x9F", "\x98\x80"}, true},
                      Utf8Case{"strayContinuation", {"ab\x80"}, false},
                      Utf8Case{"overlongSlash", {"\xC0\xAF"}, false},
                      Utf8Case{"overlongThreeByte", {"\xE0\x80\xAF"}, false},
                      Utf8Case{"surrogate", {"\xED\xA0\x80"}, false},
                      Utf8Case{"pastUnicode", {"\xF4\x90\x80\x80"}, false},
                      Utf8Case{"invalidLead", {"\xFF"}, false},
                      Utf8Case{"truncatedAtEnd", {"ok\xE8\xB7"}, false},
                      Utf8Case{"badSecondChunk", {"\xE8", "A"}, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zendra::ui
