// "captureImageAtPointer" and "playPronunciation" on "zendra/ocr".
#include <QImage>

#include "tests/host/shell/delegate_fixture.h"

namespace zendra::testing {
namespace {

using platform::Rect;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

// Each test starts the delegate after the base set-up, so the fakes are in place before it begins.
class OverlayCaptureTest : public DelegateFixture {
 protected:
  void SetUp() override {
    DelegateFixture::SetUp();
    start();
  }

  // Calls "captureImageAtPointer", lets the 0.08-second hide delay pass and waits for the reply.
  toolkit::MethodResponse capture() {
    // The reply slot stays empty until the delegate answers; advancing the fake clock by 80 ms
    // fires the hide delay that gates the screenshot.
    auto reply = callLater("captureImageAtPointer");
    timers.advance(std::chrono::milliseconds(80));
    EXPECT_TRUE(waitUntil([&] { return reply->has_value(); })) << "no capture reply";
    // A missing reply becomes notImplemented, so the checks that follow fail instead of reading an
    // empty optional.
    return reply->value_or(toolkit::MethodResponse::notImplemented());
  }

  // Gives -1 for a missing or non-double entry, which no expected value here equals.
  static double numberAt(const EncodableValue& map, const char* key) {
    const auto* v = map.find(key);
    return v && v->getIf<double>() ? *v->getIf<double>() : -1;
  }
};

TEST_F(OverlayCaptureTest, CapturesTheBandAroundThePointerOnThe1440x900Display) {
  screens.setMouseLocation({700, 450});
  // At scale 2 the 1152 x 226 request below comes back as a 2304 x 452 image.
  screenCapture.setScale(2);
  const auto r = capture();
  ASSERT_TRUE(r.isSuccess()) << r.methodError().message;
  ASSERT_EQ(screenCapture.requests().size(), 1u);
  // The screenshot is requested with the integer-edged screen-capture rectangle, not the
  // fractional one in points.
  EXPECT_EQ(screenCapture.requests().front(), (Rect{124, 337, 1152, 226}));

  const EncodableValue& map = r.value();
  ASSERT_NE(map.getIf<EncodableMap>(), nullptr);
  EXPECT_EQ(map.getIf<EncodableMap>()->size(), 17u);
  EXPECT_EQ(numberAt(map, "imageWidth"), 2304);
  EXPECT_EQ(numberAt(map, "imageHeight"), 452);
  EXPECT_EQ(numberAt(map, "hotspotX"), 1152);
  EXPECT_EQ(numberAt(map, "hotspotY"), 226);
  EXPECT_EQ(numberAt(map, "mouseX"), 700);
  EXPECT_EQ(numberAt(map, "mouseY"), 450);
  const auto* bytes = map.find("imageBytes");
  ASSERT_TRUE(bytes && bytes->getIf<toolkit::EncodableBytes>());
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(bytes->getIf<toolkit::EncodableBytes>()->data(),
                                   int(bytes->getIf<toolkit::EncodableBytes>()->size()), "PNG"));
  EXPECT_EQ(decoded.size(), QSize(2304, 452));
  EXPECT_EQ(*map.find("captureRectInScreenPoints"),
            EncodableValue(
                EncodableMap{{"x", 124.0}, {"y", 337.5}, {"width", 1152.0}, {"height", 225.0}}));
  EXPECT_TRUE(map.find("captureMs")->is<int64_t>());
}

TEST_F(OverlayCaptureTest, HidesTheCardAtOnceAndCapturesOnlyAfterTheDelay) {
  ASSERT_TRUE(call("showOverlay", showArguments(700, 800)).isSuccess());
  screens.setMouseLocation({30, 20});
  auto reply = callLater("captureImageAtPointer");
  // The card, its frame and every event monitor go away as soon as the call arrives, before any
  // delay passes.
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_FALSE(delegate->currentOverlayCardFrame.has_value());
  EXPECT_EQ(monitors.localCount() + monitors.globalCount(), 0);
  // At 79 ms nothing is requested yet; the 80th millisecond starts the capture.
  timers.advance(std::chrono::milliseconds(79));
  spin();
  EXPECT_TRUE(screenCapture.requests().empty());
  timers.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
  EXPECT_TRUE((*reply)->isSuccess());
  // Cut at the left and bottom edges: R = (0, 0, 606 x 132.5).
  EXPECT_EQ(screenCapture.requests().front(), (Rect{0, 767, 606, 133}));
  // The hide was the engine's own request: no dismissal is reported.
  EXPECT_TRUE(dismissals().empty());
}

TEST_F(OverlayCaptureTest, WithoutPermissionAsksAgainOnEveryAttempt) {
  // With no access, each attempt asks for permission: a granted request still fails with "just
  // requested", a refused one with "is required".
  screenCapture.setAccess(false);
  screenCapture.setRequestAnswer(true);
  auto first = capture();
  ASSERT_TRUE(first.isError());
  EXPECT_EQ(first.methodError().code, "screen_capture_denied");
  EXPECT_EQ(first.methodError().message, "Screen recording permission was just requested");

  screenCapture.setRequestAnswer(false);
  auto second = capture();
  EXPECT_EQ(second.methodError().code, "screen_capture_denied");
  EXPECT_EQ(second.methodError().message, "Screen recording permission is required");
  // Two attempts, two permission requests and no screenshot, so a missing permission is never
  // remembered as final.
  EXPECT_EQ(screenCapture.requestCount(), 2);
  EXPECT_TRUE(screenCapture.requests().empty());
}

TEST_F(OverlayCaptureTest, FailuresAreCaptureFailedWithTheirMessages) {
  // A capturer error passes its own message through; an empty result and an empty screen list have
  // fixed messages.
  screenCapture.enqueueError("The display went to sleep");
  auto failed = capture();
  EXPECT_EQ(failed.methodError().code, "capture_failed");
  EXPECT_EQ(failed.methodError().message, "The display went to sleep");

  screenCapture.enqueueNothing();
  auto nothing = capture();
  EXPECT_EQ(nothing.methodError().code, "capture_failed");
  EXPECT_EQ(nothing.methodError().message, "Screen capture returned no image");

  screens.setScreens({});
  auto noScreen = capture();
  EXPECT_EQ(noScreen.methodError().code, "capture_failed");
  EXPECT_EQ(noScreen.methodError().message, "Unable to resolve the display under the pointer");
}

TEST_F(OverlayCaptureTest, ConcurrentCapturesEachGetTheirOwnReply) {
  // Held screenshots stay pending until released, so both captures are in flight at once.
  screenCapture.setHold(true);
  screens.setMouseLocation({700, 450});
  auto first = callLater("captureImageAtPointer");
  timers.advance(std::chrono::milliseconds(80));
  spin();
  // The first capture has already taken its geometry, so moving the pointer now affects only the
  // second, as the differing mouseX values show.
  screens.setMouseLocation({30, 20});
  auto second = callLater("captureImageAtPointer");
  timers.advance(std::chrono::milliseconds(80));
  ASSERT_TRUE(waitUntil([&] { return screenCapture.pendingCount() == 2; }));
  screenCapture.release();
  ASSERT_TRUE(waitUntil([&] { return first->has_value() && second->has_value(); }));
  EXPECT_EQ(numberAt((*first)->value(), "mouseX"), 700);
  EXPECT_EQ(numberAt((*second)->value(), "mouseX"), 30);
}

TEST_F(OverlayCaptureTest, AScreenshotThatNeverComesBackFailsAfterItsDeadline) {
  screenCapture.setHold(true);
  auto reply = callLater("captureImageAtPointer");
  timers.advance(std::chrono::milliseconds(80));
  ASSERT_TRUE(waitUntil([&] { return screenCapture.pendingCount() == 1; }));
  // The deadline is 5000 ms from the screenshot request: 4999 ms leave the reply open and one more
  // millisecond fails it.
  timers.advance(std::chrono::milliseconds(4999));
  spin();
  EXPECT_FALSE(reply->has_value());
  timers.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(waitUntil([&] { return reply->has_value(); }));
  EXPECT_EQ((*reply)->methodError().code, "capture_failed");
  EXPECT_EQ((*reply)->methodError().message, "Screen capture timed out");
  // The late screenshot is dropped.
  screenCapture.release();
  spin();
  EXPECT_EQ((*reply)->methodError().message, "Screen capture timed out");
}

struct UrlCase {
  const char* name;
  EncodableValue arguments;
  bool accepted;
};

// Each row runs on a freshly started delegate, so played counts start from zero.
class PronunciationTest : public DelegateFixture, public ::testing::WithParamInterface<UrlCase> {
 protected:
  void SetUp() override {
    DelegateFixture::SetUp();
    start();
  }
};

TEST_P(PronunciationTest, PlaysOnlyHttpAndHttpsUrls) {
  const auto r = call("playPronunciation", GetParam().arguments);
  // Accepted URLs play exactly once; a rejected one gives bad_arguments and never reaches the
  // audio fake.
  if (GetParam().accepted) {
    EXPECT_TRUE(r.isSuccess());
    EXPECT_EQ(audio.played().size(), 1u);
  } else {
    ASSERT_TRUE(r.isError());
    EXPECT_EQ(r.methodError().code, "bad_arguments");
    EXPECT_EQ(r.methodError().message, "playPronunciation requires an http or https url");
    EXPECT_TRUE(audio.played().empty());
  }
}

// The scheme check ignores case, and anything but an http or https string in a map under "url" is
// rejected, including a bare string argument.
INSTANTIATE_TEST_SUITE_P(
    Table, PronunciationTest,
    ::testing::Values(UrlCase{"Https", EncodableMap{{"url", "https://example.test/a.wav"}}, true},
                      UrlCase{"Http", EncodableMap{{"url", "http://127.0.0.1:8787/a.wav"}}, true},
                      UrlCase{"CapitalScheme", EncodableMap{{"url", "HTTPS://example.test/a.wav"}},
                              true},
                      UrlCase{"Ftp", EncodableMap{{"url", "ftp://example.test/a.wav"}}, false},
                      UrlCase{"FileUrl", EncodableMap{{"url", "file:///etc/passwd"}}, false},
                      UrlCase{"RelativePath", EncodableMap{{"url", "audio/a.wav"}}, false},
                      UrlCase{"Empty", EncodableMap{{"url", ""}}, false},
                      UrlCase{"MissingUrl", EncodableMap{}, false},
                      UrlCase{"NotAString", EncodableMap{{"url", 42}}, false},
                      UrlCase{"NotAMap", EncodableValue("https://example.test/a.wav"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlayCaptureTest, ANewPronunciationReplacesThePreviousPlayer) {
  ASSERT_TRUE(call("playPronunciation", EncodableMap{{"url", "https://a.test/1.wav"}}).isSuccess());
  ASSERT_TRUE(call("playPronunciation", EncodableMap{{"url", "https://a.test/2.wav"}}).isSuccess());
  // Both URLs are played, but only one player stays alive: the second replaces the first.
  EXPECT_EQ(audio.played().size(), 2u);
  EXPECT_EQ(audio.livePlayers(), 1);
  ASSERT_NE(delegate->pronunciationPlayer, nullptr);
  EXPECT_EQ(delegate->pronunciationPlayer->url(), QUrl("https://a.test/2.wav"));
  // Hiding the card leaves the player alone.
  ASSERT_TRUE(call("hideOverlay").isSuccess());
  EXPECT_EQ(audio.livePlayers(), 1);
}

}  // namespace
}  // namespace zendra::testing
