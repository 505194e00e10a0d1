// The lookup controller against a scripted host on the channels and a real HTTP server.
#include "ui/overlay/word_lookup_overlay.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "tests/support/coro.h"
#include "tests/ui/lookup/lookup_test_server.h"
#include "tests/ui/overlay/scripted_panel_host.h"
#include "ui/lookup/native_app_configuration.h"

namespace zendra::ui {
namespace {

using namespace std::chrono_literals;
using toolkit::EncodableBytes;
using toolkit::EncodableMap;
using toolkit::EncodableValue;
using toolkit::MethodCall;
using toolkit::MethodResult;
using zendra::testing::spin;
using zendra::testing::waitUntil;

constexpr const char* kStreamPath = "/zendra/v1/lookup/stream";

// Builds one complete `lookup.field.delta` event frame; every frame carries seq 1, and the blank
// line at the end closes the event. `field` and `text` go into the JSON as they are, so callers
// pass only text that needs no JSON escaping.
std::string delta(const std::string& field, const std::string& text) {
  return "event: lookup.field.delta\ndata: {\"seq\":1,\"field\":\"" + field + "\",\"delta\":\"" +
         text + "\"}\n\n";
}

// Wraps `json` as the data of a `lookup.completed` event; the trailing blank line ends the event,
// so it can be appended after any number of deltas.
std::string completed(const std::string& json) {
  return "event: lookup.completed\ndata: " + json + "\n\n";
}

// A full successful result whose entry has no pronunciationUrl, so success also fetches the
// pronunciation: the first test expects two server requests, the second being `?lookupText=run`.
const std::string kRunResult =
    R"({"selectedUnit":{"text":"running"},"entry":{"headword":"run","phonetic":"/rʌn/",)"
    R"("partOfSpeech":"verb","meaning":"to move fast","sentence":"I run.",)"
    R"("sentenceTranslation":"我跑。"},"error":null})";

// The host's answer to captureImageAtPointer. Its mouseX and mouseY are where the card is placed:
// the first test triggers at (10, 20) but shows the card at (500, 400) from here.
EncodableMap captureMap(double mouseX, double mouseY) {
  return {{"imageBytes", EncodableBytes{0x89, 'P', 'N', 'G'}},
          {"hotspotX", 240.0},
          {"hotspotY", 37.25},
          {"mouseX", mouseX},
          {"mouseY", mouseY}};
}

// The map the host sends for a trigger. The overlay ignores the source "record_case", and it
// rejects a source that is not a string. The trigger's mouseX and mouseY are used when the capture
// gives no position.
EncodableMap trigger(double x, double y, const char* source = "modifier_tap") {
  return {{"source", source}, {"mouseX", x}, {"mouseY", y}};
}

// Wires a scripted host and the app's service and overlay through one MessengerLink, with a real
// HTTP server for the lookup and pronunciation endpoints. Members are built in declaration order,
// so link_ exists before host_ and service_ use its ends, and server_ is destroyed before the
// fields its handlers read.
class WordLookupOverlayTest : public ::testing::Test {
 protected:
  // The service's configure callback sends the base URL through configuration_. The first test
  // sees exactly one configureBaseUrl over two lookups. The overlay's trigger callback only
  // counts, so tests can check which triggers reached it.
  WordLookupOverlayTest()
      : host_(link_.host()),
        configuration_(link_.app()),
        service_(
            link_.app(), [this] { return configuration_.configure(apiConfig()); }, apiConfig()),
        overlay_(service_, [this] { ++triggers_; }) {
    // Default host answers: the capture places the card at (500, 400), showOverlay anchors it at
    // the top, and access tokens always succeed. Tests script a method again to replace its
    // answer.
    host_.script("captureImageAtPointer",
                 [](const MethodCall&, MethodResult r) { r.success(captureMap(500, 400)); });
    host_.script("showOverlay", [](const MethodCall&, MethodResult r) {
      r.success(EncodableMap{{"anchor", "top"}});
    });
    host_.script("getAccessToken", [](const MethodCall&, MethodResult r) { r.success("token"); });
    // The handler reads pronunciationStatus_ and pronunciationBody_ at request time, so a test
    // sets them before its lookup runs. Each request is recorded, which makes server_.seen() count
    // pronunciation fetches next to lookups.
    server_.server().Get("/zendra/v1/pronunciation",
                         [this](const httplib::Request& request, httplib::Response& response) {
                           server_.record(request, "");
                           response.status = pronunciationStatus_;
                           response.set_content(pronunciationBody_, "application/json");
                         });
    // The overlay asks for the card's height here. At 300, below the 500 the panel is shown with,
    // it asks for a resize to 300. At 500 it asks for none, as in
    // aFullHeightCardLeavesThePanelAlone.
    overlay_.setCardHeightProvider([this] { return cardHeight_; });
    // Records the reset flag of every model change in order, so a test can compare the whole
    // sequence or check that nothing changed.
    QObject::connect(&overlay_, &WordLookupOverlay::viewModelChanged,
                     [this](bool reset) { resets_.push_back(reset); });
  }

  // Points the service at the local test server; the same text is expected as the configureBaseUrl
  // argument.
  ApiConfig apiConfig() const {
    return ApiConfig(QUrl(QString::fromStdString(server_.baseUrl())), "");
  }

  // Serves every lookup with `body` as one complete event stream.
  void serveStream(std::string body) {
    // Each request is recorded before it is answered, so seen()[0] is the lookup and a later entry
    // is any pronunciation fetch.
    server_.server().Post(
        kStreamPath, [this, body](const httplib::Request& request, httplib::Response& response) {
          server_.record(request, "");
          response.set_content(body, "text/event-stream");
        });
  }

  // The server must run before a trigger can reach it. The wait ensures the overlay is listening
  // on the host side before the first sendTrigger. As a gtest rule, a failed ASSERT here returns
  // only from this helper.
  void startAll() {
    server_.start();
    overlay_.start();
    ASSERT_TRUE(waitUntil([&] { return host_.isListening(); }));
  }

  // Waits for the end of `n` lookups (their timing lines).
  bool waitForLookups(size_t n) {
    // The count is cumulative over the test, so callers pass a running total, such as `++lookups`.
    // On timeout, the log and the host's calls are reported to show where the lookup stopped.
    bool ok = waitUntil([&] { return log_.countStartingWith("Zendra lookup end-to-end:") >= n; });
    if (!ok) {
      for (const auto& line : log_.lines()) ADD_FAILURE() << "log: " << line;
      for (const auto& m : host_.methods()) ADD_FAILURE() << "call: " << m;
    }
    return ok;
  }

  const std::string& errorMessage() const {
    static const std::string none = "<none>";
    return overlay_.viewModel().errorMessage ? *overlay_.viewModel().errorMessage : none;
  }

  // The server's handlers read these on its own threads: they outlive the server.
  int pronunciationStatus_ = 200;
  std::string pronunciationBody_ =
      R"({"lookupText":"run","pronunciationUrl":"http://127.0.0.1/run.wav"})";
  testing::LogCapture log_;
  toolkit::MessengerLink link_;
  testing::ScriptedPanelHost host_;
  testing::TestHttpServer server_;
  NativeAppConfiguration configuration_;
  NativeOcrService service_;
  WordLookupOverlay overlay_;
  // Less than the panel's shown height of 500, so a successful lookup in most tests resizes the
  // panel to 300.
  double cardHeight_ = 300;
  int triggers_ = 0;
  std::vector<bool> resets_;
};

// Checks the full order of host calls for one lookup that streams and then succeeds, followed by a
// pronunciation fetch that updates the model once more.
TEST_F(WordLookupOverlayTest, oneLookupTakesTheWholeRoadInOrder) {
  serveStream(delta("entry.headword", "ru") + delta("entry.headword", "n") +
              delta("entry.phonetic", "  ") + completed(kRunResult));
  startAll();
  host_.sendTrigger(trigger(10, 20));
  ASSERT_TRUE(waitForLookups(1));
  // The second showOverlay and resize come from the pronunciation update, after the timing line,
  // so they are awaited before the call list is compared.
  ASSERT_TRUE(waitUntil([&] { return host_.count("resizeOverlay") == 2; }));

  EXPECT_EQ(host_.methods(),
            (std::vector<std::string>{"hideOverlay", "captureImageAtPointer", "showOverlay",
                                      "configureBaseUrl", "getAccessToken", "showOverlay",
                                      "resizeOverlay", "getAccessToken", "showOverlay",
                                      "resizeOverlay"}));
  // Indexes into the list above: [2] is the loading card's showOverlay, [3] is configureBaseUrl,
  // and [6] is the first resize, to cardHeight_ 300.
  const auto& calls = host_.calls();
  // The card goes where the capture says the pointer is, with the card's fixed size.
  EXPECT_EQ(calls[2].arguments, EncodableValue(EncodableMap{{"mouseX", 500.0},
                                                            {"mouseY", 400.0},
                                                            {"width", 404.0},
                                                            {"height", 500.0},
                                                            {"shadowPadding", 40.0}}));
  EXPECT_EQ(calls[3].arguments,
            EncodableValue(EncodableMap{{"baseUrl", apiConfig().baseUrlText().toStdString()}}));
  EXPECT_EQ(calls[6].arguments, EncodableValue(EncodableMap{{"height", 300.0}}));
  EXPECT_EQ(triggers_, 1);

  const LookupViewModel& model = overlay_.viewModel();
  EXPECT_EQ(model.status, LookupStatus::success);
  EXPECT_EQ(model.pronunciationStatus, PronunciationStatus::ready);
  EXPECT_EQ(model.selectedText, "running");
  ASSERT_TRUE(model.entry);
  EXPECT_EQ(model.entry->phonetic, "/rʌn/");
  EXPECT_EQ(model.entry->pronunciationUrl, "http://127.0.0.1/run.wav");
  // Loading, three streaming updates, success, then the pronunciation update, which keeps the
  // scroll position.
  EXPECT_EQ(resets_, (std::vector<bool>{true, false, false, false, true, false}));
  auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].target, "/zendra/v1/pronunciation?lookupText=run");
  // A stream that delivered events gives the timing line a requestToFirstSseMs value, not "n/a".
  EXPECT_TRUE(log_.contains("Zendra lookup end-to-end: totalMs="));
  EXPECT_FALSE(log_.contains("requestToFirstSseMs=n/a"));

  // The start-up configuration is sent once only.
  host_.sendTrigger(trigger(10, 20));
  ASSERT_TRUE(waitForLookups(2));
  EXPECT_EQ(host_.count("configureBaseUrl"), 1u);
}

// Each of the four deltas yields one streaming update, even the blank phonetic and the unknown
// field. Neither of those two sets anything: phonetic stays unset, and selectedText stays empty
// because deltas never set it.
TEST_F(WordLookupOverlayTest, streamingUpdatesTheEntryWithoutTheBlankPhonetic) {
  serveStream(delta("entry.headword", "ru") + delta("entry.phonetic", " ") +
              delta("entry.unknown", "x") + delta("entry.meaning", "go"));
  // Keeps copies of the model only while it is streaming, so that the final error state does not
  // overwrite what was streamed.
  std::vector<LookupViewModel> streamed;
  QObject::connect(&overlay_, &WordLookupOverlay::viewModelChanged, [&] {
    if (overlay_.viewModel().status == LookupStatus::streaming)
      streamed.push_back(overlay_.viewModel());
  });
  startAll();
  host_.sendTrigger(trigger(10, 20));
  ASSERT_TRUE(waitForLookups(1));
  ASSERT_EQ(streamed.size(), 4u);
  EXPECT_EQ(streamed[3].entry->headword, "ru");
  EXPECT_EQ(streamed[3].entry->meaning, "go");
  EXPECT_FALSE(streamed[3].entry->phonetic);
  EXPECT_EQ(streamed[3].selectedText, "");
  // Without "lookup.completed" the lookup fails.
  EXPECT_EQ(overlay_.viewModel().status, LookupStatus::error);
  EXPECT_EQ(errorMessage(), "Lookup failed");
  EXPECT_TRUE(log_.contains("Zendra overlay: stream ended without completed event generation=1"));
}

// Two triggers sent back to back. Only the second captures and shows its card, and both advance
// the generation and reach the trigger callback.
TEST_F(WordLookupOverlayTest, onlyTheSecondOfTwoQuickTriggersPresents) {
  int captures = 0;
  // Without mouseX in the capture, the card's x comes from the trigger, 111 or 222. This reveals
  // which trigger each showOverlay belongs to.
  host_.script("captureImageAtPointer", [&](const MethodCall&, MethodResult r) {
    ++captures;
    EncodableMap capture = captureMap(0, 50);
    capture.erase("mouseX");  // the pointer's x comes from the trigger event
    r.success(capture);
  });
  serveStream(delta("entry.headword", "run") + completed(kRunResult));
  startAll();
  host_.sendTrigger(trigger(111, 1));
  host_.sendTrigger(trigger(222, 2));
  ASSERT_TRUE(waitForLookups(1));
  ASSERT_TRUE(waitUntil([&] { return host_.count("resizeOverlay") == 2; }));
  // Leaves time for any late work of the first lookup to reach the host before the calls are
  // checked.
  spin(100ms);
  for (const auto& call : host_.calls()) {
    if (call.method != "showOverlay") continue;
    EXPECT_EQ(*call.arguments.find("mouseX"), EncodableValue(222.0));
  }
  EXPECT_EQ(overlay_.lookupGeneration(), 2u);
  EXPECT_EQ(overlay_.viewModel().status, LookupStatus::success);
  EXPECT_EQ(triggers_, 2);
  // The first lookup found its generation moved once the panel was hidden: it never captured
  // and printed no timing line.
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(log_.countStartingWith("Zendra lookup end-to-end:"), 1u);
}

// A dismiss while the stream is open must cancel the HTTP request. The server notices this as a
// failed write. No host call or model change follows, and the model keeps the text streamed so
// far.
TEST_F(WordLookupOverlayTest, aDismissDuringStreamingStopsTheStream) {
  testing::Gate dismissed;
  std::atomic<bool> serverSawClose{false};
  // The first delta is written at once. The handler then blocks until the test has dismissed, so
  // every later write happens after the dismissal and fails once the client has closed.
  server_.server().Post(kStreamPath, [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "text/event-stream", [&](size_t, httplib::DataSink& sink) {
          std::string first = delta("entry.headword", "ru");
          sink.write(first.data(), first.size());
          dismissed.wait(10s);
          std::string next = delta("entry.headword", "n");
          // Bounds the handler at 300 writes 10 ms apart, so it ends even if the client never
          // closes.
          for (int i = 0; i < 300; ++i) {  // at most 3 s
            if (!sink.is_writable() || !sink.write(next.data(), next.size())) {
              serverSawClose = true;
              return false;
            }
            std::this_thread::sleep_for(10ms);
          }
          sink.done();
          return true;
        });
  });
  startAll();
  host_.sendTrigger(trigger(10, 20));
  ASSERT_TRUE(waitUntil([&] { return overlay_.viewModel().status == LookupStatus::streaming; }));
  size_t callsBefore = host_.calls().size();
  size_t changesBefore = resets_.size();
  host_.dismiss("click_outside");
  // The dismiss advances the generation from 1 to 2. Only then is the server released to write
  // more.
  ASSERT_TRUE(waitUntil([&] { return overlay_.lookupGeneration() == 2; }));
  dismissed.open();
  // The cancelled lookup still ends with its own timing line.
  ASSERT_TRUE(waitForLookups(1));
  EXPECT_TRUE(waitUntil([&] { return serverSawClose.load(); }, 5s));
  EXPECT_EQ(host_.calls().size(), callsBefore);  // nothing more shown or resized
  EXPECT_EQ(resets_.size(), changesBefore);
  EXPECT_EQ(overlay_.viewModel().entry->headword, "ru");
}

// A record_case trigger changes nothing: no host call, no generation, no callback and no model
// change.
TEST_F(WordLookupOverlayTest, recordCaseTriggersDoNothing) {
  startAll();
  host_.sendTrigger(trigger(1, 1, "record_case"));
  spin(100ms);
  EXPECT_TRUE(host_.calls().empty());
  EXPECT_EQ(overlay_.lookupGeneration(), 0u);
  EXPECT_EQ(triggers_, 0);
  EXPECT_EQ(overlay_.viewModel().status, LookupStatus::idle);
}

// Each case serves one stream body and checks the final status, card message and a log fragment.
// The error code picks the message: ocr_failed and llm_failed have their own, and other codes fall
// back to "Lookup failed". A missing or blank selected text means noWord. A lookup.error event
// wins over a later completed event. An event without a name, or an entry field of the wrong type,
// fails the lookup.
TEST_F(WordLookupOverlayTest, finalResultsChooseTheirFace) {
  struct Case {
    std::string body;
    LookupStatus status;
    std::string message;
    const char* log;
  } cases[] = {
      {completed(
           R"({"error":"ocr_failed","entry":{"headword":"run"},"selectedUnit":{"text":"run"}})"),
       LookupStatus::error, "OCR failed",
       "Zendra overlay: lookup completed with business error code=ocr_failed generation="},
      {completed(R"({"error":"llm_failed"})"), LookupStatus::error, "Translation failed",
       "code=llm_failed"},
      {completed(R"({"error":"quota"})"), LookupStatus::error, "Lookup failed", "code=quota"},
      {completed(R"({"entry":{"headword":"run"}})"), LookupStatus::noWord, "<none>", ""},
      {completed(R"({"selectedUnit":{"text":"  "},"entry":{"headword":"run"}})"),
       LookupStatus::noWord, "<none>", ""},
      {"event: lookup.error\ndata: {\"message\":\"Service busy\"}\n\n" + completed(kRunResult),
       LookupStatus::error, "Service busy", "Zendra overlay: stream failure message=Service busy"},
      {"event: lookup.error\ndata: {}\n\n", LookupStatus::error, "Lookup stream failed", ""},
      {"data: [1]\n\n", LookupStatus::error, "Lookup failed",
       "Zendra overlay: lookup failure generation=8 error=OcrException(invalid_stream_event)\n"},
      {completed(R"({"entry":{"phonetic":5}})"), LookupStatus::error, "Lookup failed",
       "type error"},
  };
  // The handler reads this on the server's thread. The loop changes it only after the previous
  // lookup has ended.
  std::string body;
  server_.server().Post(kStreamPath, [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "text/event-stream");
  });
  startAll();
  size_t lookups = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    body = c.body;
    host_.sendTrigger(trigger(1, 1));
    // Every trigger advances the generation by one, which is why the eighth case's log line says
    // generation=8.
    ASSERT_TRUE(waitForLookups(++lookups));
    EXPECT_EQ(overlay_.viewModel().status, c.status);
    EXPECT_EQ(errorMessage(), c.message);
    EXPECT_TRUE(log_.contains(c.log));
  }
}

// Each capture failure sets its own error card message and log line. screen_capture_denied and
// capture_failed map to fixed messages. Other codes show the host's message, or "Lookup failed"
// when it is empty. A success without a map, or a map without an image, is an OcrException.
TEST_F(WordLookupOverlayTest, captureErrorsShowTheirCardMessages) {
  struct Case {
    std::function<void(MethodResult)> answer;
    std::string message;
    const char* log;
  } cases[] = {
      {[](MethodResult r) { r.error("screen_capture_denied", "Denied"); },
       "Screen recording permission needed",
       "Zendra overlay: platform lookup failure generation=1 code=screen_capture_denied "
       "message=Denied\n"},
      {[](MethodResult r) { r.error("capture_failed", "No image"); }, "Screen capture failed",
       "code=capture_failed"},
      {[](MethodResult r) { r.error("other_code", "Something broke"); }, "Something broke",
       "code=other_code"},
      {[](MethodResult r) { r.error("other_code", ""); }, "Lookup failed", "code=other_code"},
      {[](MethodResult r) { r.success(); }, "Lookup failed",
       "error=OcrException(empty_native_response)"},
      {[](MethodResult r) {
         r.success(EncodableMap{{"mouseX", 1.0}});
       },
       "Lookup failed", "error=OcrException(empty_capture_image)"},
  };
  startAll();
  size_t lookups = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Scripting again replaces the previous case's answer. `c` is captured by reference, and that
    // holds because each lookup ends before the loop moves on.
    host_.script("captureImageAtPointer",
                 [&](const MethodCall&, MethodResult r) { c.answer(std::move(r)); });
    host_.sendTrigger(trigger(7, 8));
    ASSERT_TRUE(waitForLookups(++lookups));
    EXPECT_EQ(overlay_.viewModel().status, LookupStatus::error);
    EXPECT_EQ(errorMessage(), c.message);
    EXPECT_TRUE(log_.contains(c.log));
    // The error card is shown at the trigger's pointer, as no capture said otherwise.
    auto shown = std::find_if(host_.calls().rbegin(), host_.calls().rend(),
                              [](const MethodCall& call) { return call.method == "showOverlay"; });
    ASSERT_NE(shown, host_.calls().rend());
    EXPECT_EQ(shown->arguments.find("mouseX")->getIf<double>() ? *shown->arguments.find("mouseX")
                                                               : EncodableValue(),
              EncodableValue(7.0));
  }
  // A lookup that failed before any stream records "n/a" for the time to the first event.
  EXPECT_TRUE(log_.contains("requestToFirstSseMs=n/a"));
}

// A card as tall as the panel's 500 needs no resize, and an entry that already carries a
// pronunciationUrl is ready with no pronunciation request.
TEST_F(WordLookupOverlayTest, aFullHeightCardLeavesThePanelAlone) {
  serveStream(completed(R"({"selectedUnit":{"text":"run"},"entry":{"headword":"run",)"
                        R"("pronunciationUrl":"http://127.0.0.1/a.wav"}})"));
  cardHeight_ = 500;
  startAll();
  host_.sendTrigger(trigger(1, 1));
  ASSERT_TRUE(waitForLookups(1));
  spin(100ms);
  EXPECT_EQ(host_.count("resizeOverlay"), 0u);
  EXPECT_EQ(overlay_.viewModel().pronunciationStatus, PronunciationStatus::ready);
  EXPECT_EQ(server_.seen().size(), 1u);  // the lookup only: the entry has a URL
}

// A blank pronunciationUrl counts as absent, so the pronunciation is fetched with the selected
// text "ran", not the blank headword. A 500 answer only ends loading: the status becomes ready,
// the entry keeps its blank URL, and the failure is logged.
TEST_F(WordLookupOverlayTest, aBlankUrlFetchesThePronunciationAndFailuresOnlyEndLoading) {
  serveStream(completed(R"({"selectedUnit":{"text":"ran"},"entry":{"headword":" ",)"
                        R"("pronunciationUrl":"  "}})"));
  pronunciationStatus_ = 500;
  pronunciationBody_ = "down";
  startAll();
  host_.sendTrigger(trigger(1, 1));
  ASSERT_TRUE(waitUntil([&] {
    return overlay_.viewModel().status == LookupStatus::success &&
           overlay_.viewModel().pronunciationStatus == PronunciationStatus::ready;
  }));
  EXPECT_EQ(server_.seen().at(1).target, "/zendra/v1/pronunciation?lookupText=ran");
  EXPECT_EQ(overlay_.viewModel().entry->pronunciationUrl, "  ");
  EXPECT_TRUE(
      log_.contains("Zendra overlay: pronunciation lookup failure lookupText=ran generation=1 "
                    "error=OcrException(api_500:down)"));
}

// A trigger whose source is not a string still advances the generation to 1 and shows "Hotkey
// unavailable". It calls neither the host nor the trigger callback. A payload that is not a map is
// dropped, and a well-formed trigger afterwards looks up normally.
TEST_F(WordLookupOverlayTest, aMalformedTriggerShowsHotkeyUnavailableAndLaterOnesWork) {
  serveStream(delta("entry.headword", "run") + completed(kRunResult));
  startAll();
  host_.sendTrigger(EncodableMap{{"source", 5}, {"mouseX", 1.0}});
  ASSERT_TRUE(waitUntil([&] { return overlay_.viewModel().status == LookupStatus::error; }));
  EXPECT_EQ(errorMessage(), "Hotkey unavailable");
  EXPECT_EQ(overlay_.lookupGeneration(), 1u);
  EXPECT_TRUE(host_.calls().empty());  // the host is not asked to show the panel

  host_.sendTrigger(EncodableValue("not a map"));  // dropped
  host_.sendTrigger(trigger(1, 1));
  ASSERT_TRUE(waitForLookups(1));
  EXPECT_EQ(overlay_.viewModel().status, LookupStatus::success);
  EXPECT_EQ(triggers_, 1);
}

// escape advances the generation and only hides the panel. A failed playPronunciation is logged
// with its URL. beginDrag yields true even when the host answers with an error.
TEST_F(WordLookupOverlayTest, closeAdvancesTheGenerationAndHidesThePanel) {
  startAll();
  zendra::testing::runTask(overlay_.escape());
  EXPECT_EQ(overlay_.lookupGeneration(), 1u);
  EXPECT_EQ(host_.methods(), std::vector<std::string>{"hideOverlay"});

  host_.script("playPronunciation",
               [](const MethodCall&, MethodResult r) { r.error("x", "no audio"); });
  zendra::testing::runTask(overlay_.playPronunciation("http://127.0.0.1/a.wav"));
  EXPECT_TRUE(log_.contains(
      "Zendra overlay: play pronunciation failure url=http://127.0.0.1/a.wav error="));
  EXPECT_EQ(host_.calls().back().arguments,
            EncodableValue(EncodableMap{{"url", "http://127.0.0.1/a.wav"}}));
  host_.script("beginOverlayDrag", [](const MethodCall&, MethodResult r) { r.error("x", "y"); });
  EXPECT_TRUE(zendra::testing::runTask(overlay_.beginDrag()));
  EXPECT_EQ(host_.methods().back(), "beginOverlayDrag");
}

}  // namespace
}  // namespace zendra::ui

namespace zendra::ui {
namespace {

// showOverlay's anchor is bottom only for the exact string "bottom"; a different case, a
// non-string or no map gives top. An overlayDidDismiss notice emits overlayDismissed with its
// reason, or "unknown" when the arguments are not a map. All three messages, including the unknown
// method, get a success reply.
TEST(NativeOcrService, readsTheAnchorAndAnswersDismissNotices) {
  toolkit::MessengerLink link;
  testing::ScriptedPanelHost host(link.host());
  NativeOcrService service(
      link.app(), [] { return QCoro::Task<void>(); }, ApiConfig(QUrl("http://127.0.0.1:1"), ""));
  struct Case {
    EncodableValue reply;
    OverlayAnchor anchor;
  } cases[] = {{EncodableMap{{"anchor", "bottom"}}, OverlayAnchor::bottom},
               {EncodableMap{{"anchor", "top"}}, OverlayAnchor::top},
               {EncodableMap{{"anchor", "BOTTOM"}}, OverlayAnchor::top},
               {EncodableMap{{"anchor", 1}}, OverlayAnchor::top},
               {EncodableValue(), OverlayAnchor::top}};
  for (const Case& c : cases) {
    host.script("showOverlay", [&](const MethodCall&, MethodResult r) { r.success(c.reply); });
    EXPECT_EQ(zendra::testing::runTask(service.showOverlay(1, 2)).value(), c.anchor)
        << c.reply.debugString();
  }

  QSignalSpy dismissed(&service, &NativeOcrService::overlayDismissed);
  std::vector<toolkit::MethodResponse> replies;
  toolkit::MethodChannel hostOcr(link.host(), "zendra/ocr");
  for (EncodableValue arguments :
       {EncodableValue(EncodableMap{{"reason", "escape"}}), EncodableValue("not a map")}) {
    hostOcr.invokeMethod("overlayDidDismiss", arguments,
                         [&](const toolkit::MethodResponse& r) { replies.push_back(r); });
  }
  hostOcr.invokeMethod("somethingElse", {},
                       [&](const toolkit::MethodResponse& r) { replies.push_back(r); });
  ASSERT_TRUE(waitUntil([&] { return replies.size() == 3; }));
  for (const auto& reply : replies) EXPECT_TRUE(reply.isSuccess());
  ASSERT_EQ(dismissed.count(), 2);
  EXPECT_EQ(dismissed.at(0).at(0).toString(), "escape");
  EXPECT_EQ(dismissed.at(1).at(0).toString(), "unknown");
}

}  // namespace
}  // namespace zendra::ui
