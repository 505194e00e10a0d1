// LookupApiClient against a real HTTP server on 127.0.0.1 and a scripted token host.
#include "ui/lookup/lookup_api_client.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>

#include "tests/support/coro.h"
#include "tests/ui/lookup/lookup_test_server.h"
#include "ui/lookup/native_auth_service.h"

namespace zendra::ui {
namespace {

using namespace std::chrono_literals;
using testing::collect;
using testing::Gate;
using testing::StreamRun;
using zendra::testing::runTask;
using zendra::testing::waitUntil;

// Path the client posts lookups to. Every stub server in this file registers its handler here, and
// the raw-capture test checks the request line against it.
constexpr const char* kStreamPath = "/zendra/v1/lookup/stream";
// One complete field-delta event with its closing blank line. The tests expect it to surface as a
// LookupFieldDelta whose delta is "run".
constexpr const char* kDelta =
    "event: lookup.field.delta\ndata: "
    "{\"seq\":1,\"field\":\"entry.headword\",\"delta\":\"run\"}\n\n";
// One complete completed event whose selected unit and entry make hasSelection() true, as the
// streaming test checks.
constexpr const char* kCompleted =
    "event: lookup.completed\ndata: {\"selectedUnit\":{\"text\":\"run\"},"
    "\"entry\":{\"headword\":\"run\"},\"error\":null}\n\n";

// Builds the capture every request sends. The image holds ten raw bytes, including a zero and
// 0xFF, which the multipart test rebuilds byte for byte. Hotspots 240 and 37.25 are expected on
// the wire as "240.0" and "37.25".
NativeCapture sampleCapture() {
  NativeCapture capture;
  capture.imageBytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0xFF};
  capture.hotspotX = 240;
  capture.hotspotY = 37.25;
  capture.mouseX = 100;
  capture.mouseY = 200;
  return capture;
}

class LookupApiClientTest : public ::testing::Test {
 protected:
  // tokens_ and auth_ each take an end of link_, so link_ is declared first. Members are built in
  // declaration order, which means link_ exists before either of them uses it.
  LookupApiClientTest() : tokens_(link_.host()), auth_(link_.app()) {}

  // Starts the server and builds the client on it.
  void start() {
    server_.start();
    // The second ApiConfig argument is the pronunciation URI. Left empty, the pronunciation test's
    // request still reaches this server at /zendra/v1/pronunciation.
    client_ = std::make_unique<LookupApiClient>(
        auth_, ApiConfig(QUrl(QString::fromStdString(server_.baseUrl())), ""));
  }

  // Serves each lookup request with `bodies[i]` (the last repeats) as a complete reply.
  void serveLookup(std::vector<std::pair<int, std::string>> replies) {
    server_.server().Post(
        kStreamPath, [this, replies](const httplib::Request& request, httplib::Response& response) {
          // record's return value picks the reply and is clamped to the last index. With {401,
          // 200}, the first request gets 401 and the second and any later request get 200.
          size_t index = std::min(server_.record(request, ""), replies.size() - 1);
          response.status = replies[index].first;
          response.set_content(replies[index].second,
                               response.status == 200 ? "text/event-stream" : "text/plain");
        });
  }

  // Runs one lookup stream to its end, passing each event to keepGoing (empty means take all). A
  // stream still running after 30 s yields error "hung" instead of blocking the suite.
  StreamRun run(std::function<bool(const LookupStreamEvent&)> keepGoing = {}) {
    return runTask(collect(client_->lookupStream(sampleCapture()), std::move(keepGoing)), 30s)
        .value_or(StreamRun{{}, "hung"});
  }

  toolkit::MessengerLink link_;
  testing::TokenHost tokens_;
  NativeAuthService auth_;
  testing::TestHttpServer server_;
  // Declared after server_, so it is destroyed before the server it talks to.
  std::unique_ptr<LookupApiClient> client_;
};

// Returns null when the event holds a different alternative. EXPECT_TRUE(as<T>(e)) therefore
// checks the kind, and a dereference reads the fields.
template <class T>
const T* as(const LookupStreamEvent& event) {
  return std::get_if<T>(&event);
}

// Opened from the client's callback when it sees the delta. The server's provider blocks on it
// between its two writes.
TEST_F(LookupApiClientTest, deliversEventsWhileTheBodyIsStillOpen) {
  Gate clientSawDelta;
  std::atomic<bool> heldOpen{false};
  server_.server().Post(
      kStreamPath, [&](const httplib::Request& request, httplib::Response& response) {
        server_.record(request, "");
        response.set_chunked_content_provider(
            "text/event-stream", [&](size_t, httplib::DataSink& sink) {
              sink.write(kDelta, std::strlen(kDelta));
              // heldOpen ends true only if the gate opened within 10 s. That proves the client
              // handed out the delta while the completed event and the end of the body did not yet
              // exist.
              heldOpen = clientSawDelta.wait(10s);  // the body stays open until the client saw it
              sink.write(kCompleted, std::strlen(kCompleted));
              sink.done();
              return true;
            });
      });
  start();
  StreamRun result = run([&](const LookupStreamEvent& event) {
    if (as<LookupFieldDelta>(event)) clientSawDelta.open();
    return true;
  });
  EXPECT_EQ(result.error, "");
  EXPECT_TRUE(heldOpen);
  // The client's timing event comes first, then the delta and the completed event.
  ASSERT_EQ(result.events.size(), 3u);
  EXPECT_TRUE(as<LookupStreamTiming>(result.events[0]));
  EXPECT_EQ(as<LookupFieldDelta>(result.events[1])->delta, "run");
  EXPECT_TRUE(as<LookupCompleted>(result.events[2])->result.hasSelection());
}

// Suppose the "\r" closing one chunk and the "\n" opening the next were read as two line ends. The
// blank line between them would dispatch a data-less event and reset the name, so the data would
// arrive under the default name, be skipped, and field "a" would be missing.
TEST_F(LookupApiClientTest, crLfSplitAcrossChunksCountsOnce) {
  server_.server().Post(kStreamPath, [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "text/event-stream", [&](size_t, httplib::DataSink& sink) {
          // Each piece is its own chunk and its own TCP write.
          for (const char* piece : {"event: lookup.field.delta\r", "\ndata: {\"field\":\"a\",",
                                    "\"delta\":\"1\"}\r", "\n\r", "\nevent: lookup.field.delta\r\n",
                                    "data: {\"field\":\"b\",\"delta\":\"2\"}\r\n\r\n"}) {
            sink.write(piece, std::strlen(piece));
            // The pause keeps each piece in its own write, so the split really reaches the client.
            std::this_thread::sleep_for(5ms);
          }
          sink.done();
          return true;
        });
  });
  start();
  StreamRun result = run();
  EXPECT_EQ(result.error, "");
  // Timing plus the two deltas; an extra or missing event means the CR LF was counted wrong.
  ASSERT_EQ(result.events.size(), 3u);
  EXPECT_EQ(as<LookupFieldDelta>(result.events[1])->field, "a");
  EXPECT_EQ(as<LookupFieldDelta>(result.events[2])->field, "b");
}

TEST_F(LookupApiClientTest, firstEventIsAlwaysTheTiming) {
  // A [DONE] marker and an unknown event name both produce no lookup event, leaving only the
  // timing event.
  for (const char* body : {"data: [DONE]\n\n", "event: something.else\ndata: {}\n\n"}) {
    SCOPED_TRACE(body);
    // A fresh server and client per body, so no handler or recorded request carries over between
    // iterations; the fixture's auth_ is reused.
    testing::TestHttpServer server;
    server.server().Post(kStreamPath, [&](const httplib::Request&, httplib::Response& response) {
      response.set_content(body, "text/event-stream");
    });
    server.start();
    LookupApiClient client(auth_, ApiConfig(QUrl(QString::fromStdString(server.baseUrl())), ""));
    StreamRun result = runTask(collect(client.lookupStream(sampleCapture()))).value();
    EXPECT_EQ(result.error, "");
    ASSERT_EQ(result.events.size(), 1u);
    // The timing is measured by the client, so only its sign is checked.
    EXPECT_GE(as<LookupStreamTiming>(result.events[0])->milliseconds, 0);
  }
}

TEST_F(LookupApiClientTest, a401IsRetriedOnceWithAForcedToken) {
  // The first request gets 401 and the retry gets the delta.
  serveLookup({{401, "expired"}, {200, kDelta}});
  start();
  StreamRun result = run();
  EXPECT_EQ(result.error, "");
  ASSERT_EQ(result.events.size(), 2u);
  EXPECT_TRUE(as<LookupStreamTiming>(result.events[0]));
  // The first token fetch is a plain one and the retry forces a refresh, so the two requests carry
  // different tokens.
  EXPECT_EQ(tokens_.forceRefreshes, (std::vector<bool>{false, true}));
  auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(httplib::detail::get_header_value(seen[0].headers, "Authorization", 0, ""),
            std::string("Bearer token-1"));
  EXPECT_EQ(httplib::detail::get_header_value(seen[1].headers, "Authorization", 0, ""),
            std::string("Bearer token-2"));
}

// Each row holds a prefix of the expected error text. With two 401s the error carries the second
// body, so there is at most one retry. In the UTF-8 row, "data: " is 6 bytes and {"delta":" is 10
// more, so the 0xC3 byte sits at zero-based offset 16 and is followed by a byte that is not a
// continuation byte.
TEST_F(LookupApiClientTest, failuresCarryTheStatusAndBody) {
  struct Case {
    std::vector<std::pair<int, std::string>> replies;
    std::string error;
  } cases[] = {
      {{{401, "first"}, {401, "second"}}, "OcrException(api_401:second)"},
      {{{503, "busy, try later"}}, "OcrException(api_503:busy, try later)"},
      {{{200, "data: {\"delta\":\"\xC3\x28\"}\n\n"}}, "Malformed UTF-8 at byte 16"},
      {{{200, "event: lookup.field.delta\ndata: {oops\n\n"}}, "[json.exception.parse_error"},
      {{{200, "event: lookup.field.delta\ndata: [1]\n\n"}}, "OcrException(invalid_stream_event)"},
      {{{200, "event: lookup.completed\ndata: {\"entry\":{\"phonetic\":5}}\n\n"}}, "type error"},
  };
  for (const Case& c : cases) {
    testing::TestHttpServer server;
    size_t requests = 0;
    server.server().Post(kStreamPath, [&](const httplib::Request&, httplib::Response& response) {
      // requests counts calls to this handler, so the nth request gets row n and later ones get
      // the last row.
      const auto& reply = c.replies[std::min(requests++, c.replies.size() - 1)];
      response.status = reply.first;
      response.set_content(reply.second, "text/event-stream");
    });
    server.start();
    LookupApiClient client(auth_, ApiConfig(QUrl(QString::fromStdString(server.baseUrl())), ""));
    StreamRun result = runTask(collect(client.lookupStream(sampleCapture()))).value();
    // rfind(c.error, 0) returns 0 only when result.error starts with c.error. That lets the JSON
    // rows match just the library's message prefix.
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error << " / expected " << c.error;
  }
}

TEST_F(LookupApiClientTest, writesTheMultipartBodyExactly) {
  // The raw server keeps the request bytes exactly as sent and answers with kDelta.
  testing::RawCaptureServer raw(kDelta);
  LookupApiClient rawClient(auth_, ApiConfig(QUrl(QString::fromStdString(raw.baseUrl())), ""));
  StreamRun result = runTask(collect(rawClient.lookupStream(sampleCapture()))).value();
  EXPECT_EQ(result.error, "");
  auto [head, body] = raw.request();
  EXPECT_EQ(head.rfind("POST /zendra/v1/lookup/stream HTTP/1.1\r\n", 0), 0u) << head;
  auto header = [&](const std::string& name) {
    QRegularExpression line(
        "^" + QString::fromStdString(name) + ": (.*)$",
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    // The match ignores the header name's case. The value is trimmed because each header line ends
    // in "\r", which the $ anchor leaves inside the capture.
    return line.match(QString::fromStdString(head)).captured(1).trimmed().toStdString();
  };
  EXPECT_EQ(header("accept"), "text/event-stream");
  EXPECT_EQ(header("authorization"), "Bearer token-1");
  // The boundary is "----zendra-" followed by two decimal numbers. Group 1 is the whole boundary;
  // groups 2 and 3 are the numbers.
  QRegularExpressionMatch match =
      QRegularExpression(R"(^multipart/form-data; boundary=(----zendra-(\d+)-(\d+))$)")
          .match(QString::fromStdString(header("content-type")));
  ASSERT_TRUE(match.hasMatch()) << head;
  std::string boundary = match.captured(1).toStdString();
  auto micros = match.captured(2).toLongLong();
  auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  // The first number must be a wall-clock time in microseconds within one minute of now.
  EXPECT_LT(std::llabs(now - micros), 60'000'000LL);
  // The second number must fit in an unsigned 32-bit value.
  EXPECT_LE(match.captured(3).toULongLong(), 4294967295ULL);

  // Built with an explicit length of 10 because the embedded zero byte would end a plain C-string
  // construction early.
  std::string png("\x89PNG\r\n\x1A\n\0\xFF", 10);
  // The parts must appear in this order: hotspotX, hotspotY, targetLang, then image. Each is
  // "--boundary" CRLF, headers, blank line, content, CRLF, and the body closes with "--boundary--"
  // CRLF.
  std::string expected =
      "--" + boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"hotspotX\"\r\n\r\n240.0\r\n" + "--" + boundary +
      "\r\n" + "Content-Disposition: form-data; name=\"hotspotY\"\r\n\r\n37.25\r\n" + "--" +
      boundary + "\r\n" + "Content-Disposition: form-data; name=\"targetLang\"\r\n\r\nzh-CN\r\n" +
      "--" + boundary + "\r\n" +
      "Content-Disposition: form-data; name=\"image\"; filename=\"capture.png\"\r\n" +
      "Content-Type: image/png\r\n\r\n" + png + "\r\n" + "--" + boundary + "--\r\n";
  EXPECT_EQ(body, expected);

  // The server's own multipart reader finds the same four parts.
  testing::TestHttpServer parsing;
  std::vector<httplib::MultipartFormData> parts;
  // request.files maps each part name to its parsed part, so each of the four parts lands in parts
  // once.
  parsing.server().Post(kStreamPath, [&](const httplib::Request& request, httplib::Response& r) {
    for (const auto& [name, part] : request.files) parts.push_back(part);
    r.set_content(kDelta, "text/event-stream");
  });
  parsing.start();
  LookupApiClient client(auth_, ApiConfig(QUrl(QString::fromStdString(parsing.baseUrl())), ""));
  // The stream result is not inspected; only what the server parsed matters here.
  runTask(collect(client.lookupStream(sampleCapture())));
  parsing.stop();
  // httplib finding four parts shows the framing is readable by an independent parser, not just
  // equal to the bytes above.
  ASSERT_EQ(parts.size(), 4u);
  std::map<std::string, httplib::MultipartFormData> byName;
  for (const auto& part : parts) byName[part.name] = part;
  EXPECT_EQ(byName["hotspotX"].content, "240.0");
  EXPECT_EQ(byName["hotspotY"].content, "37.25");
  EXPECT_EQ(byName["targetLang"].content, "zh-CN");
  EXPECT_EQ(byName["image"].content, png);
  EXPECT_EQ(byName["image"].filename, "capture.png");
  EXPECT_EQ(byName["image"].content_type, "image/png");
}

TEST_F(LookupApiClientTest, stoppingToListenClosesTheConnection) {
  // Set by the provider once a write fails or the sink stops being writable, that is, once the
  // client has dropped the connection.
  std::atomic<bool> serverSawClose{false};
  server_.server().Post(kStreamPath, [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "text/event-stream", [&](size_t, httplib::DataSink& sink) {
          sink.write(kDelta, std::strlen(kDelta));
          // Every 10 ms the provider sends an SSE comment line, which the decoder ignores, so the
          // stream stays open without new events.
          for (int i = 0; i < 500; ++i) {  // at most 5 s of keep-alive comments
            std::this_thread::sleep_for(10ms);
            if (!sink.is_writable() || !sink.write(": ping\n", 7)) {
              serverSawClose = true;
              // Returning false tells httplib to abort the response.
              return false;
            }
          }
          sink.done();
          return true;
        });
  });
  start();
  StreamRun result =
      run([](const LookupStreamEvent& event) { return !as<LookupFieldDelta>(event); });
  ASSERT_EQ(result.events.size(), 2u);
  // The close must reach the server within 5 s, before the provider's own 5 s of pings would end
  // the body anyway.
  EXPECT_TRUE(waitUntil([&] { return serverSawClose.load(); }, 5s));
}

TEST_F(LookupApiClientTest, tokenFailuresBecomeOcrExceptions) {
  serveLookup({{200, kDelta}});
  start();
  // A whitespace-only token counts as no token.
  tokens_.tokens = {std::string("   ")};
  EXPECT_EQ(run().error, "OcrException(unauthenticated)");
  // A null value from the token host is also unauthenticated.
  tokens_.tokens = {toolkit::EncodableValue()};
  EXPECT_EQ(run().error, "OcrException(unauthenticated)");
  // A token-host error keeps its code, session_expired, inside the OcrException.
  tokens_.error = {{"session_expired", "Sign in again"}};
  EXPECT_EQ(run().error, "OcrException(session_expired)");
  // No lookup request reached the server in any of the three runs, so the token is checked before
  // anything is sent.
  EXPECT_TRUE(server_.seen().empty());
}

TEST_F(LookupApiClientTest, limitsAreInjectable) {
  server_.server().Post(kStreamPath, [&](const httplib::Request&, httplib::Response& response) {
    // The reply is held back 400 ms, four times the 100 ms head limit set below.
    std::this_thread::sleep_for(400ms);
    response.set_content(kDelta, "text/event-stream");
  });
  start();
  LookupApiClient::Limits limits;
  limits.head = 100ms;
  // Only head is changed; the other Limits fields keep their defaults.
  client_->setLimits(limits);
  // The wait for the response head runs out first, so the error starts with this text.
  EXPECT_EQ(run().error.rfind("TimeoutException: waiting for the response", 0), 0u);
}

TEST_F(LookupApiClientTest, pronunciationEncodesTheLookupText) {
  server_.server().Get("/zendra/v1/pronunciation", [&](const httplib::Request& request,
                                                       httplib::Response& response) {
    size_t index = server_.record(request, "");
    // The first request gets a bare 401. That forces the same single retry with a refreshed token
    // as the lookup stream.
    if (index == 0) {
      response.status = 401;
      return;
    }
    response.set_content(
        R"({"lookupText":"look up","phonetic":null,"pronunciationUrl":"http://a/b.wav"})",
        "application/json");
  });
  start();
  auto result = runTask(client_->lookupPronunciation("look up")).value();
  EXPECT_EQ(result.pronunciationUrl, "http://a/b.wav");
  auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 2u);
  // The space in "look up" is form-encoded as "+" in the lookupText query parameter.
  EXPECT_EQ(seen[1].target, "/zendra/v1/pronunciation?lookupText=look+up");
  EXPECT_EQ(httplib::detail::get_header_value(seen[1].headers, "Accept", 0, ""),
            std::string("application/json"));
  EXPECT_EQ(tokens_.forceRefreshes, (std::vector<bool>{false, true}));
}

TEST_F(LookupApiClientTest, pronunciationRejectsNonObjectAndFailedReplies) {
  struct Case {
    int status;
    std::string body;
    std::string error;
  } cases[] = {{200, "[\"x\"]", "OcrException(invalid_api_response)"},
               {500, "boom", "OcrException(api_500:boom)"},
               {200, "{\"pronunciationUrl\":3}", "type error"},
               {200, "nope", "[json.exception.parse_error"}};
  for (const Case& c : cases) {
    testing::TestHttpServer server;
    server.server().Get("/zendra/v1/pronunciation",
                        [&](const httplib::Request&, httplib::Response& r) {
                          r.status = c.status;
                          r.set_content(c.body, "application/json");
                        });
    server.start();
    LookupApiClient client(auth_, ApiConfig(QUrl(QString::fromStdString(server.baseUrl())), ""));
    // Returns the thrown exception's text, or "" when the call succeeds; an empty string then
    // fails the prefix check below.
    auto failure = [&]() -> QCoro::Task<std::string> {
      try {
        co_await client.lookupPronunciation("run");
      } catch (const std::exception& error) {
        co_return error.what();
      }
      co_return "";
    };
    std::string error = runTask(failure()).value();
    // A JSON array gives invalid_api_response, a 500 carries its body, a number where text is
    // expected is a type error, and non-JSON gives the library's parse error.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error << " / expected " << c.error;
  }
}

TEST(LookupApiClientUri, pronunciationUriReplacesAndFormEncodes) {
  toolkit::MessengerLink link;
  NativeAuthService auth(link.app());
  LookupApiClient client(
      auth, ApiConfig(QUrl("http://h/z"), "http://p/say?voice=en%20gb&lookupText=old"));
  // The existing lookupText=old is replaced and voice's %20 comes back as "+". A literal "+"
  // becomes %2B, "&" becomes %26, and the non-ASCII character is percent-encoded as its UTF-8
  // bytes.
  EXPECT_EQ(client.pronunciationUri("a+b & 跑").toString(QUrl::FullyEncoded),
            "http://p/say?voice=en+gb&lookupText=a%2Bb+%26+%E8%B7%91");
}

TEST(LookupApiClientText, hotspotsUseTheShortestRoundTripText) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{240, "240.0"},
               {37.25, "37.25"},
               {0.1, "0.1"},
               {-3, "-3.0"},
               {1e-6, "0.000001"},
               {1.5e-7, "1.5e-7"},
               {1e21, "1e+21"},
               {1e20, "100000000000000000000.0"},
               {123456.789, "123456.789"},
               {std::nan(""), "NaN"},
               {0.0, "0.0"}};
  // Whole numbers keep a ".0". The rows put 1e-6 and 1e20 in fixed notation ("0.000001",
  // twenty-one digits plus ".0") but 1.5e-7 and 1e21 in exponent form, and NaN prints as "NaN".
  for (const Case& c : cases) EXPECT_EQ(LookupApiClient::hotspotText(c.value), c.text);
}

}  // namespace
}  // namespace zendra::ui
