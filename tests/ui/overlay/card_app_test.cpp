// The panel engine's shell against a scripted host and a real local lookup service: a trigger
// ends on the success card, the panel is fitted to the drawn card's height, and the card's
// buttons, drag and Escape reach the host as the overlay channel's calls.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <nlohmann/json.hpp>

#include "tests/support/coro.h"
#include "tests/ui/lookup/lookup_test_server.h"
#include "tests/ui/overlay/card_test_support.h"
#include "tests/ui/overlay/scripted_panel_host.h"
#include "ui/overlay/lookup_card.h"
#include "ui/overlay/lookup_overlay_view.h"
#include "ui/overlay/native_ocr_service.h"
#include "ui/overlay/word_lookup_app.h"

namespace zendra::ui {
namespace {

using toolkit::EncodableMap;
using toolkit::EncodableValue;

// Builds one server-sent event that ends in a blank line; for example, sseEvent("x", "{}") gives
// "event: x\ndata: {}\n\ndata" without the trailing word, that is "event: x\ndata: {}\n\n".
std::string sseEvent(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

class CardAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zendra::testing::loadCardFonts());
    // The endpoint returns the whole stream in one body: four field deltas, then a completed event
    // with the full entry.
    server_.server().Post(
        "/zendra/v1/lookup/stream", [](const httplib::Request&, httplib::Response& response) {
          const nlohmann::json entry = {{"headword", "apple"},
                                        {"phonetic", "/ˈæp.əl/"},
                                        {"partOfSpeech", "noun"},
                                        {"meaning", "A round fruit."},
                                        {"sentence", "She ate an apple."},
                                        {"sentenceTranslation", "她吃了一个苹果。"},
                                        {"pronunciationUrl", "http://127.0.0.1:9/apple.wav"}};
          std::string body;
          // Only these four fields stream as deltas, all with seq 1. The sentence, translation and
          // pronunciation URL arrive only in the completed event.
          for (const char* field : {"headword", "phonetic", "partOfSpeech", "meaning"}) {
            const nlohmann::json delta = {
                {"seq", 1}, {"field", std::string("entry.") + field}, {"delta", entry[field]}};
            body += sseEvent("lookup.field.delta", delta.dump());
          }
          const nlohmann::json completed = {
              {"selectedUnit", {{"text", "apple"}}}, {"entry", entry}, {"error", nullptr}};
          body += sseEvent("lookup.completed", completed.dump());
          response.set_content(body, "text/event-stream");
        });
    server_.start();
    // The capture reply carries a short byte payload and pointer coordinates that match the
    // trigger's mouseX and mouseY of 700 and 100.
    host_.script("captureImageAtPointer", [](const toolkit::MethodCall&, toolkit::MethodResult r) {
      r.success(EncodableMap{{"imageBytes", toolkit::EncodableBytes{0x89, 'P', 'N', 'G'}},
                             {"hotspotX", 40.0},
                             {"hotspotY", 12.0},
                             {"mouseX", 700.0},
                             {"mouseY", 100.0}});
    });
    // The card lies above the pointer: the host answers "bottom".
    host_.script("showOverlay", [](const toolkit::MethodCall&, toolkit::MethodResult r) {
      r.success(EncodableMap{{"anchor", "bottom"}});
    });
    // A fixed token lets the service authorise its request to the local server.
    host_.script("getAccessToken", [](const toolkit::MethodCall&, toolkit::MethodResult r) {
      r.success(std::string("token"));
    });
    // The service talks to the host through the App end of link_, with a coroutine that does
    // nothing and the local server's base URL.
    auto service = std::make_unique<NativeOcrService>(
        link_.app(), []() -> QCoro::Task<void> { co_return; },
        ApiConfig(QUrl(QString::fromStdString(server_.baseUrl()))));
    // The callback counts triggers, so the test can check that exactly one arrived.
    app_ = std::make_unique<WordLookupApp>(std::move(service), [this] { ++triggers_; });
    app_->resize(484, 580);
    app_->show();
    // An ASSERT failing in SetUp stops the test before its body runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app_.get()));
  }

  // A press delivered through the window, as a real one is.
  void press(QWidget* widget, QPoint point) {
    // Mapping to window coordinates sends the press to whatever widget lies on top at that point,
    // not necessarily to widget.
    const QPoint at = widget->mapTo(app_.get(), point);
    QTest::mousePress(app_->windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(app_->windowHandle(), Qt::LeftButton, {}, at);
  }

  // The host's last call of `method`, or none.
  const toolkit::MethodCall* last(const std::string& method) const {
    const auto& calls = host_.calls();
    // Walks the recorded calls from the newest, so the first match is the latest call.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->method == method) return &*it;
    return nullptr;
  }
  void trigger() {
    host_.sendTrigger(
        EncodableMap{{"source", "modifier_tap"}, {"mouseX", 700.0}, {"mouseY", 100.0}});
  }

  // Declaration order matters here. host_ is built from link_.host(), so link_ must come first,
  // and app_ is destroyed before the server and host it uses.
  toolkit::MessengerLink link_;
  testing::ScriptedPanelHost host_{link_.host()};
  testing::TestHttpServer server_;
  std::unique_ptr<WordLookupApp> app_;
  int triggers_ = 0;
};

TEST_F(CardAppTest, ATriggerEndsOnTheSuccessCardFittedToItsHeight) {
  LookupOverlayView* view = app_->view();
  // Before any trigger the view is idle and has no card to measure, so the height is NaN.
  EXPECT_EQ(view->content().face, CardFace::Idle);
  EXPECT_TRUE(std::isnan(view->measureCardHeight()));
  // The trigger is sent only once the App listens on the host's channel.
  ASSERT_TRUE(zendra::testing::waitUntil([&] { return host_.isListening(); }));

  trigger();
  // A single resizeOverlay marks that the lookup ended and the panel was fitted.
  ASSERT_TRUE(zendra::testing::waitUntil([&] { return host_.count("resizeOverlay") == 1u; }));
  EXPECT_EQ(triggers_, 1);
  EXPECT_EQ(view->content().face, CardFace::Success);
  EXPECT_EQ(view->content().headword, QStringLiteral("apple"));
  EXPECT_EQ(view->content().pronunciationUrl, QStringLiteral("http://127.0.0.1:9/apple.wav"));
  // The host answered "bottom": the card sits at the bottom of the panel.
  EXPECT_TRUE(view->isAnchoredAtBottom());
  // bottom() is inclusive, hence the -1. With a height of 580 and a bottom of 539, the gap is 580
  // - 539 - 1 = 40.
  EXPECT_EQ(view->height() - view->card()->geometry().bottom() - 1, 40);
  // "resizeOverlay" carries the drawn card's height, without the shadow margin.
  const EncodableValue* height = last("resizeOverlay")->arguments.find("height");
  ASSERT_NE(height, nullptr);
  ASSERT_TRUE(height->is<double>());
  // The reported height must equal both the measured height and the card widget's own height.
  EXPECT_EQ(*height->getIf<double>(), view->measureCardHeight());
  EXPECT_EQ(*height->getIf<double>(), view->card()->height());
  EXPECT_GT(*height->getIf<double>(), 139);
}

TEST_F(CardAppTest, CardActionsReachTheHost) {
  ASSERT_TRUE(zendra::testing::waitUntil([&] { return host_.isListening(); }));
  trigger();
  ASSERT_TRUE(zendra::testing::waitUntil([&] { return host_.count("resizeOverlay") == 1u; }));
  LookupCard* card = app_->view()->card();
  // Hides are counted from here, so the checks below count only the ones this test causes.
  const size_t hidesBefore = host_.count("hideOverlay");

  // x = 6 falls in the card's inset, away from every text and button, so the press starts a drag.
  press(card, QPoint(6, card->height() / 2));  // empty card space
  ASSERT_TRUE(zendra::testing::waitUntil([&] { return host_.count("beginOverlayDrag") == 1u; }));

  auto* pronounce = card->findChild<QWidget*>("lookup-pronunciation-button");
  ASSERT_NE(pronounce, nullptr);
  press(pronounce, QPoint(13, 13));
  ASSERT_TRUE(zendra::testing::waitUntil([&] { return host_.count("playPronunciation") == 1u; }));
  const EncodableValue* url = last("playPronunciation")->arguments.find("url");
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(*url->getIf<std::string>(), "http://127.0.0.1:9/apple.wav");

  // Escape on the view reaches the host as one hideOverlay.
  QTest::keyClick(app_->view(), Qt::Key_Escape);
  ASSERT_TRUE(
      zendra::testing::waitUntil([&] { return host_.count("hideOverlay") == hidesBefore + 1; }));
  // The close button gives a second hideOverlay.
  press(card->findChild<QWidget*>("lookup-close-button-region"), QPoint(14, 14));
  ASSERT_TRUE(
      zendra::testing::waitUntil([&] { return host_.count("hideOverlay") == hidesBefore + 2; }));
  EXPECT_EQ(host_.count("beginOverlayDrag"), 1u);  // neither button started a drag
}

TEST(CardAppContent, MapsTheControllerStateOntoTheCard) {
  LookupViewModel model;
  // An empty model maps to default card content.
  EXPECT_EQ(cardContentFor(model), CardContent());
  model.status = LookupStatus::success;
  model.pronunciationStatus = PronunciationStatus::loading;
  model.selectedText = "apples";
  TranslationEntry entry;
  entry.headword = "apple";
  entry.meaning = "A fruit.";
  entry.phonetic = "/ˈæp.əl/";
  model.entry = entry;
  const CardContent content = cardContentFor(model);
  EXPECT_EQ(content.face, CardFace::Success);
  EXPECT_TRUE(content.pronunciationLoading);
  EXPECT_EQ(content.selectedText, QStringLiteral("apples"));
  EXPECT_EQ(content.headword, QStringLiteral("apple"));
  EXPECT_EQ(content.phonetic, QStringLiteral("/ˈæp.əl/"));
  // The entry sets no pronunciation URL, so the content has none, and only the loading flag is
  // set.
  EXPECT_TRUE(content.pronunciationUrl.isEmpty());
  model.status = LookupStatus::error;
  model.errorMessage = "Screen capture failed";
  // The error status switches the face to Error and carries the model's message.
  EXPECT_EQ(cardContentFor(model).errorMessage, QStringLiteral("Screen capture failed"));
  EXPECT_EQ(cardContentFor(model).face, CardFace::Error);
}

}  // namespace
}  // namespace zendra::ui
