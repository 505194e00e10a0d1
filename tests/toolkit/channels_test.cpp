// Method and event channels over a messenger link: queued delivery, exactly-once replies,
// copies, listen/cancel.
#include <gtest/gtest.h>

#include <QTimer>

#include "tests/support/coro.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

using namespace zendra::toolkit;
using zendra::testing::spin;
using zendra::testing::waitUntil;

namespace {

// Collects every reply handed to a caller's callback, in arrival order; the collector captures
// this, so a Responses must outlive every call it was passed to.
struct Responses {
  std::vector<MethodResponse> received;
  std::function<void(const MethodResponse&)> collector() {
    return [this](const MethodResponse& r) { received.push_back(r); };
  }
};

// Delivery is queued: right after invokeMethod returns the handler must not have run, and the
// reply appears only once waitUntil spins the event loop.
TEST(MethodChannel, CallIsDeliveredOnTheEventLoopNeverInline) {
  MessengerLink link;
  MethodChannel host(link.host(), "zendra/test");
  MethodChannel app(link.app(), "zendra/test");
  bool handled = false;
  host.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
    handled = true;
    // The reply is built from the call, so "ping" comes back as "ping!", showing the handler saw
    // the right method name.
    result.success(EncodableValue(call.method + "!"));
  });
  Responses responses;
  app.invokeMethod("ping", {}, responses.collector());
  EXPECT_FALSE(handled) << "delivered inside the sending call";
  ASSERT_TRUE(waitUntil([&] { return responses.received.size() == 1; }));
  EXPECT_EQ(responses.received[0].value(), EncodableValue("ping!"));
}

TEST(MethodChannel, ReplySentMuchLaterStillReachesTheCaller) {
  MessengerLink link;
  MethodChannel host(link.host(), "zendra/test");
  MethodChannel app(link.app(), "zendra/test");
  host.setMethodCallHandler([](const MethodCall&, MethodResult result) {
    // Moving the MethodResult into a shared_ptr keeps it alive after the handler returns; the
    // later test shows a handler that lets its MethodResult go unanswered makes the caller see
    // not-implemented instead of waiting.
    auto kept = std::make_shared<MethodResult>(std::move(result));
    QTimer::singleShot(150, [kept] { kept->success(EncodableValue(42)); });
  });
  // call() is the awaitable form of invokeMethod; runTask drives the event loop until the
  // coroutine ends, so the 150 ms timer fires well inside its 20-second default guard.
  auto task = [&]() -> QCoro::Task<MethodResponse> { co_return co_await app.call("slow"); };
  auto response = zendra::testing::runTask(task());
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->value(), EncodableValue(42));
}

TEST(MethodChannel, EachCallIsAnsweredExactlyOnce) {
  MessengerLink link;
  MethodChannel host(link.host(), "zendra/test");
  MethodChannel app(link.app(), "zendra/test");
  std::shared_ptr<MethodResult> kept;
  host.setMethodCallHandler([&](const MethodCall&, MethodResult result) {
    // The first answer is sent inside the handler; the copy kept in the shared_ptr is then used
    // below for a second answer to the same call.
    kept = std::make_shared<MethodResult>(std::move(result));
    kept->success(EncodableValue(1));
  });
  Responses responses;
  app.invokeMethod("once", {}, responses.collector());
  ASSERT_TRUE(waitUntil([&] { return kept != nullptr; }));
#ifdef QT_NO_DEBUG
  kept->error("late", "second answer");  // ignored with a log line
#else
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Debug builds stop on a second answer with a message containing "answered twice"; the
  // threadsafe death-test style runs the statement in a freshly started copy of the test binary
  // instead of a fork of this process, which GoogleTest advises once other threads may exist.
  EXPECT_DEATH(kept->error("late", "second answer"), "answered twice");
#endif
  // Gives a wrongly forwarded second reply time to be delivered, so the count of one below means
  // the caller saw only the first answer.
  spin(std::chrono::milliseconds(50));
  ASSERT_EQ(responses.received.size(), 1u);
  EXPECT_TRUE(responses.received[0].isSuccess());
}

// Two routes to not-implemented: a handler that lets its MethodResult go unanswered, and a channel
// name with no handler registered on the other side.
TEST(MethodChannel, UnansweredOrUnhandledCallsAnswerNotImplemented) {
  MessengerLink link;
  MethodChannel host(link.host(), "zendra/test");
  MethodChannel app(link.app(), "zendra/test");
  MethodChannel nobody(link.app(), "zendra/nobody");
  host.setMethodCallHandler([](const MethodCall&, MethodResult) { /* dropped */ });
  Responses responses;
  app.invokeMethod("dropped", {}, responses.collector());
  nobody.invokeMethod("missing", {}, responses.collector());
  ASSERT_TRUE(waitUntil([&] { return responses.received.size() == 2; }));
  // Indexing assumes replies arrive in the order the two calls were sent.
  EXPECT_TRUE(responses.received[0].isNotImplemented());
  EXPECT_TRUE(responses.received[1].isNotImplemented());

  // Setting a new handler replaces the old one for later calls on the same channel.
  host.setMethodCallHandler([](const MethodCall&, MethodResult r) { r.notImplemented(); });
  app.invokeMethod("explicit", {}, responses.collector());
  ASSERT_TRUE(waitUntil([&] { return responses.received.size() == 3; }));
  EXPECT_TRUE(responses.received[2].isNotImplemented());
}

TEST(MethodChannel, ErrorsArriveWithCodeMessageAndNullDetails) {
  MessengerLink link;
  MethodChannel host(link.host(), "zendra/test");
  MethodChannel app(link.app(), "zendra/test");
  host.setMethodCallHandler(
      [](const MethodCall&, MethodResult r) { r.error("bad_arguments", "Missing token"); });
  Responses responses;
  app.invokeMethod("x", {}, responses.collector());
  ASSERT_TRUE(waitUntil([&] { return responses.received.size() == 1; }));
  const auto& e = responses.received[0];
  ASSERT_TRUE(e.isError());
  EXPECT_EQ(e.methodError().code, "bad_arguments");
  EXPECT_EQ(e.methodError().message, "Missing token");
  // error() given only a code and a message leaves the details null at the caller.
  EXPECT_TRUE(e.methodError().details.isNull());
}

TEST(MethodChannel, ValuesAreCopiesOwnedByTheReceiver) {
  MessengerLink link;
  MethodChannel host(link.host(), "zendra/test");
  MethodChannel app(link.app(), "zendra/test");
  std::optional<EncodableValue> seen;
  EncodableMap reply{{"bytes", EncodableBytes{1, 2, 3}}};
  host.setMethodCallHandler([&](const MethodCall& call, MethodResult r) {
    seen = call.arguments;
    r.success(reply);
    // Changing reply after success() must not reach the caller, so success() takes the value as it
    // stands at that moment.
    reply["bytes"] = EncodableBytes{9};  // the caller already owns its copy
  });
  EncodableMap args{{"text", "before"}};
  Responses responses;
  app.invokeMethod("copy", args, responses.collector());
  // The call is still queued when args changes here; the handler seeing "before" shows
  // invokeMethod took its own copy at send time.
  args["text"] = "after";
  ASSERT_TRUE(waitUntil([&] { return responses.received.size() == 1; }));
  EXPECT_EQ(*seen, EncodableValue(EncodableMap{{"text", "before"}}));
  EXPECT_EQ(responses.received[0].value(),
            EncodableValue(EncodableMap{{"bytes", EncodableBytes{1, 2, 3}}}));
}

TEST(MethodChannel, CallsWorkInBothDirectionsAndMalformedCallsAreRefused) {
  MessengerLink link;
  MethodChannel host(link.host(), "zendra/ocr");
  MethodChannel app(link.app(), "zendra/ocr");
  // Here the app side handles and the host side calls, the reverse of the other tests.
  app.setMethodCallHandler(
      [](const MethodCall& call, MethodResult r) { r.success(EncodableValue(call.method)); });
  Responses responses;
  host.invokeMethod("overlayDidDismiss", EncodableMap{{"reason", "escape"}}, responses.collector());
  ASSERT_TRUE(waitUntil([&] { return responses.received.size() == 1; }));
  EXPECT_EQ(responses.received[0].value(), EncodableValue("overlayDidDismiss"));

  QByteArray reply;
  bool got = false;
  // A raw one-byte payload sent straight through the messenger skips the method codec, so the app
  // channel gets bytes that do not decode as a call.
  link.host().send("zendra/ocr", QByteArray("\x07", 1), [&](const QByteArray& r) {
    reply = r;
    got = true;
  });
  ASSERT_TRUE(waitUntil([&] { return got; }));
  auto decoded = StandardMethodCodec::decodeEnvelope(reply);
  ASSERT_TRUE(decoded.isError());
  // The channel answers undecodable input with an error envelope coded malformed_call rather than
  // leaving the sender without a reply.
  EXPECT_EQ(decoded.methodError().code, "malformed_call");
}

TEST(MethodChannel, DestroyedChannelUnregistersItsHandler) {
  MessengerLink link;
  {
    MethodChannel host(link.host(), "zendra/test");
    host.setMethodCallHandler([](const MethodCall&, MethodResult r) { r.success(); });
    // hasHandler is true while the channel lives; leaving the scope destroys it and must remove
    // the registration.
    EXPECT_TRUE(link.host().hasHandler("zendra/test"));
  }
  EXPECT_FALSE(link.host().hasHandler("zendra/test"));
}

// A stream handler that keeps every sink it was given.
class RecordingHandler : public StreamHandler {
 public:
  // Records the listen arguments and keeps the sink so the test can send events later; with
  // failListen set it returns a "denied" error so the listen fails.
  std::optional<MethodError> onListen(const EncodableValue& args,
                                      std::unique_ptr<EventSink> events) override {
    listenArgs.push_back(args);
    sinks.push_back(std::move(events));
    return failListen ? std::optional<MethodError>(MethodError{"denied", "No", {}}) : std::nullopt;
  }
  std::optional<MethodError> onCancel(const EncodableValue&) override {
    ++cancels;
    return std::nullopt;
  }
  // Newest sink; only valid after at least one onListen.
  EventSink& sink() { return *sinks.back(); }

  std::vector<EncodableValue> listenArgs;
  std::vector<std::unique_ptr<EventSink>> sinks;
  int cancels = 0;
  bool failListen = false;
};

TEST(EventChannel, EventsReachTheListenerOnlyBetweenListenAndCancel) {
  MessengerLink link;
  RecordingHandler handler;
  EventChannel host(link.host(), "zendra/hotkey");
  host.setStreamHandler(&handler);
  EventChannel app(link.app(), "zendra/hotkey");

  std::vector<EncodableValue> events;
  std::vector<std::string> errors;
  bool done = false;
  // Arguments are the listen arguments, the event callback, the error callback and the
  // end-of-stream callback; cancel() is called on the returned subscription.
  auto subscription = app.listen(
      EncodableValue("args"), [&](const EncodableValue& e) { events.push_back(e); },
      [&](const MethodError& e) { errors.push_back(e.code); }, [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return handler.sinks.size() == 1; }));
  EXPECT_EQ(handler.listenArgs[0], EncodableValue("args"));

  handler.sink().success(EncodableMap{{"source", "hotkey"}});
  // An error from the sink goes to the error callback with its code, not to the event callback.
  handler.sink().error("hotkey_unavailable", "Hotkey unavailable");
  ASSERT_TRUE(waitUntil([&] { return events.size() == 1 && errors.size() == 1; }));
  EXPECT_EQ(events[0], EncodableValue(EncodableMap{{"source", "hotkey"}}));
  EXPECT_EQ(errors[0], "hotkey_unavailable");

  subscription.cancel();
  ASSERT_TRUE(waitUntil([&] { return handler.cancels == 1; }));
  // The handler still holds the sink after cancel, yet its events must no longer reach the
  // listener.
  handler.sink().success(EncodableValue("after cancel"));
  spin(std::chrono::milliseconds(50));
  EXPECT_EQ(events.size(), 1u);
  // Cancelling does not count as end of stream, so the done callback stays uncalled.
  EXPECT_FALSE(done);
}

TEST(EventChannel, ANewListenSilencesTheOldSinkAndEndOfStreamIsDelivered) {
  MessengerLink link;
  RecordingHandler handler;
  EventChannel host(link.host(), "zendra/updater_events");
  host.setStreamHandler(&handler);
  EventChannel app(link.app(), "zendra/updater_events");

  std::vector<EncodableValue> events;
  bool done = false;
  // The first listen supplies no done callback, so only the second stream's endOfStream can set
  // done.
  auto first = app.listen({}, [&](const EncodableValue& e) { events.push_back(e); });
  ASSERT_TRUE(waitUntil([&] { return handler.sinks.size() == 1; }));
  auto second = app.listen(
      {}, [&](const EncodableValue& e) { events.push_back(e); }, {}, [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return handler.sinks.size() == 2; }));
  // A second listen on the same channel makes the handler see one onCancel for the first stream
  // before its new onListen.
  EXPECT_EQ(handler.cancels, 1);
  // The stale sink's event must be dropped; only the fresh sink's event and its endOfStream reach
  // the listener.
  handler.sinks[0]->success(EncodableValue("stale"));
  handler.sinks[1]->success(EncodableValue("fresh"));
  handler.sinks[1]->endOfStream();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], EncodableValue("fresh"));
}

TEST(EventChannel, AFailedListenReachesTheErrorCallback) {
  MessengerLink link;
  RecordingHandler handler;
  handler.failListen = true;
  EventChannel host(link.host(), "zendra/hotkey");
  host.setStreamHandler(&handler);
  EventChannel app(link.app(), "zendra/hotkey");
  std::vector<std::string> errors;
  // The event callback may be null; the error returned from onListen reaches the error callback
  // with code "denied".
  auto subscription =
      app.listen({}, nullptr, [&](const MethodError& e) { errors.push_back(e.code); });
  ASSERT_TRUE(waitUntil([&] { return errors.size() == 1; }));
  EXPECT_EQ(errors[0], "denied");
  // The failed listen's sink is still held; posting to it must produce no further error and must
  // not reach the null event callback.
  handler.sink().success(EncodableValue("ignored"));
  spin(std::chrono::milliseconds(30));
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
