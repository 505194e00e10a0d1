// The panel engine's entry point: a real engine whose card follows a lookup from a scripted host.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/coro.h"
#include "tests/ui/overlay/scripted_panel_host.h"
#include "toolkit/engine.h"
#include "ui/overlay/lookup_overlay_view.h"

extern "C" int zendra_entry_translatePanelMain(zendra::toolkit::EngineContext* context);

namespace zendra::ui {
namespace {

using toolkit::EncodableMap;
using toolkit::MethodCall;
using toolkit::MethodResult;
using zendra::testing::waitUntil;

TEST(TranslatePanelMain, runsTheControllerWithTheCardInTheEngine) {
  testing::LogCapture log;
  auto engine =
      toolkit::Engine::start(&zendra_entry_translatePanelMain, "panel", "translatePanelMain");
  ASSERT_TRUE(engine.ok());
  testing::ScriptedPanelHost host((*engine)->messenger());
  // The capture fails, so that the lookup ends on the card without a lookup service.
  host.script("captureImageAtPointer",
              [](const MethodCall&, MethodResult r) { r.error("screen_capture_denied", "No"); });
  ASSERT_TRUE(waitUntil([&] { return host.isListening(); }));

  host.sendTrigger(EncodableMap{{"source", "modifier_tap"}, {"mouseX", 5.0}, {"mouseY", 6.0}});
  auto* view = (*engine)->rootWidget()->findChild<LookupOverlayView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitUntil([&] { return view->content().face == CardFace::Error; }));
  EXPECT_EQ(view->content().errorMessage, QString("Screen recording permission needed"));
  EXPECT_EQ(host.methods().front(), "hideOverlay");
  EXPECT_TRUE(log.contains("Zendra analytics: event translate_triggered"));
  EXPECT_TRUE(waitUntil([&] { return log.contains("Zendra lookup end-to-end: totalMs="); }));
}

}  // namespace
}  // namespace zendra::ui
