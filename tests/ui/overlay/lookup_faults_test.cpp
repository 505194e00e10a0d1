// Faults of the lookup service through the panel engine's real road: a real HTTP server on
// 127.0.0.1 that misbehaves, the real lookup client, controller and card, and a scripted host.
// Each fault ends on the card's error face, and the next lookup shows its word.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/support/coro.h"
#include "tests/ui/lookup/lookup_test_server.h"
#include "tests/ui/overlay/scripted_panel_host.h"
#include "ui/overlay/lookup_overlay_view.h"
#include "ui/overlay/native_ocr_service.h"
#include "ui/overlay/word_lookup_app.h"

namespace zendra::ui {
namespace {

using namespace std::chrono_literals;
using toolkit::EncodableMap;
using toolkit::MethodCall;
using toolkit::MethodResult;
using zendra::testing::waitUntil;

const std::string kDelta =
    "event: lookup.field.delta\ndata: "
    "{\"seq\":1,\"field\":\"entry.headword\",\"delta\":\"run\"}\n\n";
const std::string kCompleted =
    "event: lookup.completed\ndata: {\"selectedUnit\":{\"text\":\"run\"},"
    "\"entry\":{\"headword\":\"run\",\"pronunciationUrl\":\"http://127.0.0.1:9/run.wav\"},"
    "\"error\":null}\n\n";

// How the service answers one lookup request (runs on a server thread).
using Fault = std::function<void(const httplib::Request&, httplib::Response&)>;

// Writes `pieces` as chunks of an open event stream, then ends it: cleanly with `done`, else by
// closing the connection without the last chunk (a dropped connection).
Fault streamOf(std::vector<std::string> pieces, bool done) {
  return [pieces, done](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/event-stream",
                                          [pieces, done](size_t, httplib::DataSink& sink) {
                                            for (const auto& piece : pieces)
                                              sink.write(piece.data(), piece.size());
                                            if (!done)
                                              return false;  // httplib closes the socket mid-body
                                            sink.done();
                                            return true;
                                          });
  };
}

class LookupFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.server().Post("/zendra/v1/lookup/stream",
                          [this](const httplib::Request& request, httplib::Response& response) {
                            Fault fault;
                            {
                              std::lock_guard lock(mutex_);
                              fault = fault_;
                            }
                            server_.record(request, "");
                            fault(request, response);
                          });
    server_.start();
    host_.script("captureImageAtPointer", [](const MethodCall&, MethodResult r) {
      r.success(EncodableMap{{"imageBytes", toolkit::EncodableBytes{0x89, 'P', 'N', 'G'}},
                             {"hotspotX", 40.0},
                             {"hotspotY", 12.0},
                             {"mouseX", 700.0},
                             {"mouseY", 100.0}});
    });
    host_.script("showOverlay", [](const MethodCall&, MethodResult r) {
      r.success(EncodableMap{{"anchor", "top"}});
    });
    host_.script("getAccessToken", [this](const MethodCall& call, MethodResult r) {
      const auto* force = call.arguments.find("forceRefresh");
      forceRefreshes_.push_back(force && force->is<bool>() && *force->getIf<bool>());
      if (tokenStalls_)
        stalledTokens_.push_back(std::move(r));  // answered never (dropped at the end)
      else
        r.success(std::string("token-") + std::to_string(forceRefreshes_.size()));
    });
    auto service = std::make_unique<NativeOcrService>(
        link_.app(), []() -> QCoro::Task<void> { co_return; },
        ApiConfig(QUrl(QString::fromStdString(server_.baseUrl()))));
    app_ = std::make_unique<WordLookupApp>(std::move(service), [] {});
    app_->resize(484, 580);
    app_->show();
    ASSERT_TRUE(waitUntil([&] { return host_.isListening(); }));
  }

  void TearDown() override {
    release_.open();  // stalled server handlers end, so the server stops at once
    app_.reset();
    server_.stop();
  }

  void serve(Fault fault) {
    std::lock_guard lock(mutex_);
    fault_ = std::move(fault);
  }

  // Fires one trigger and waits for that lookup's timing line.
  bool lookUp() {
    const size_t before = log_.countStartingWith("Zendra lookup end-to-end:");
    host_.sendTrigger(
        EncodableMap{{"source", "modifier_tap"}, {"mouseX", 700.0}, {"mouseY", 100.0}});
    const bool ended = waitUntil(
        [&] { return log_.countStartingWith("Zendra lookup end-to-end:") > before; }, 15s);
    if (!ended)
      for (const auto& line : log_.lines()) ADD_FAILURE() << "log: " << line;
    return ended;
  }

  const CardContent& card() const { return app_->view()->content(); }
  LookupApiClient& client() const { return app_->service().apiClient(); }

  // The lookup that follows a fault works: the card shows its word.
  void expectNextLookupWorks() {
    serve(streamOf({kDelta, kCompleted}, true));
    ASSERT_TRUE(lookUp());
    EXPECT_EQ(card().face, CardFace::Success);
    EXPECT_EQ(card().headword, QStringLiteral("run"));
  }

  testing::LogCapture log_;
  toolkit::MessengerLink link_;
  testing::ScriptedPanelHost host_{link_.host()};
  testing::TestHttpServer server_;
  testing::Gate release_;
  std::unique_ptr<WordLookupApp> app_;
  std::mutex mutex_;
  Fault fault_;
  std::vector<bool> forceRefreshes_;
  bool tokenStalls_ = false;
  std::vector<MethodResult> stalledTokens_;
};

TEST_F(LookupFaultsTest, EachServiceFaultEndsOnTheErrorFaceAndTheNextLookupWorks) {
  LookupApiClient::Limits limits;  // short stand-ins for the 12-second limits
  limits.head = 300ms;
  limits.streamIdle = 300ms;
  client().setLimits(limits);
  const struct {
    const char* name;
    Fault fault;
    std::vector<const char*> logged;  // one of these is in the controller's failure line
  } cases[] = {
      // Qt's HTTP stack reports a chunked body cut short either as a closed connection or, when
      // it sees the socket closed first, as the body's end: both end without a result.
      {"connection dropped mid-stream",
       streamOf({kDelta}, false),
       {"error=Connection closed", "stream ended without completed event"}},
      {"500",
       [](const httplib::Request&, httplib::Response& response) {
         response.status = 500;
         response.set_content("internal failure", "text/plain");
       },
       {"error=OcrException(api_500:internal failure)"}},
      {"no response head within the limit",
       [this](const httplib::Request&, httplib::Response& response) {
         release_.wait(3s);
         response.set_content(kDelta, "text/event-stream");
       },
       {"error=TimeoutException: waiting for the response"}},
      {"stream stalls after its first event",
       [this](const httplib::Request&, httplib::Response& response) {
         response.set_chunked_content_provider("text/event-stream",
                                               [this](size_t, httplib::DataSink& sink) {
                                                 sink.write(kDelta.data(), kDelta.size());
                                                 release_.wait(3s);
                                                 return false;
                                               });
       },
       {"error=TimeoutException: waiting for more of the response"}},
      {"malformed UTF-8",
       streamOf({kDelta,
                 "event: lookup.field.delta\ndata: {\"field\":\"entry.meaning\","
                 "\"delta\":\"\xC3\x28\"}\n\n",
                 kCompleted},
                true),
       {"error=Malformed UTF-8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.fault);
    const size_t requests = server_.seen().size();
    ASSERT_TRUE(lookUp());
    EXPECT_EQ(server_.seen().size(), requests + 1);  // one request, never sent again
    EXPECT_EQ(card().face, CardFace::Error);
    EXPECT_EQ(card().errorMessage, QStringLiteral("Lookup failed"));
    EXPECT_TRUE(std::any_of(c.logged.begin(), c.logged.end(), [&](const char* text) {
      return log_.contains(text);
    })) << ::testing::PrintToString(log_.lines());
    // The error card is on screen, fitted to its height.
    EXPECT_EQ(host_.calls().back().method, "resizeOverlay");
    expectNextLookupWorks();
  }
}

TEST_F(LookupFaultsTest, TwoUnauthorisedRepliesFailAndTheNextLookupStartsWithoutForcing) {
  serve([this](const httplib::Request&, httplib::Response& response) {
    response.status = 401;
    response.set_content(server_.seen().size() == 1 ? "first" : "second", "text/plain");
  });
  ASSERT_TRUE(lookUp());
  EXPECT_EQ(card().face, CardFace::Error);
  EXPECT_EQ(card().errorMessage, QStringLiteral("Lookup failed"));
  EXPECT_TRUE(log_.contains("error=OcrException(api_401:second)"));
  EXPECT_EQ(forceRefreshes_, (std::vector<bool>{false, true}));
  EXPECT_EQ(server_.seen().size(), 2u);

  expectNextLookupWorks();
  EXPECT_EQ(forceRefreshes_, (std::vector<bool>{false, true, false}));
}

TEST_F(LookupFaultsTest, AHostThatNeverLendsATokenEndsOnTheErrorFace) {
  LookupApiClient::Limits limits;
  limits.token = 300ms;
  client().setLimits(limits);
  tokenStalls_ = true;
  ASSERT_TRUE(lookUp());
  EXPECT_EQ(card().face, CardFace::Error);
  EXPECT_EQ(card().errorMessage, QStringLiteral("Lookup failed"));
  EXPECT_TRUE(log_.contains("error=TimeoutException: the access token"));
  EXPECT_TRUE(server_.seen().empty());

  tokenStalls_ = false;
  expectNextLookupWorks();
}

}  // namespace
}  // namespace zendra::ui
