// The updates subsystem inside the running delegate: the updater channels on the main engine,
// the menu item at index 1 of the application menu, and the updater started at launch.
#include <QMenu>

#include "host/bundle_info.h"
#include "host/updates/zendra_updater_user_driver.h"
#include "tests/host/shell/delegate_fixture.h"

namespace zendra::testing {
namespace {

using toolkit::EncodableMap;
using toolkit::EncodableValue;
using namespace std::chrono_literals;

class AppDelegateUpdates : public DelegateFixture {
 protected:
  void SetUp() override {
    // Clears the feed variable before the fixture starts, so the updater runs with no feed and the
    // check below ends in upToDate.
    qunsetenv("ZENDRA_UPDATE_FEED_URL");
    DelegateFixture::SetUp();
    start();
    // The updater, the menu item and the channels are expected to exist only after launch. The
    // main engine must exist so the channel can bind to its messenger.
    delegate->applicationDidFinishLaunching();
    ASSERT_NE(TestEngines::main, nullptr);
    updater =
        std::make_unique<toolkit::MethodChannel>(*TestEngines::main->messenger, "zendra/updater");
  }

  void TearDown() override {
    // Releases the channel before the fixture tears down the engine whose messenger it refers to.
    updater.reset();
    DelegateFixture::TearDown();
  }

  // Calls the updater channel and waits for the reply. If no reply arrives, the failed wait marks
  // the test and notImplemented is returned, so later checks fail instead of reading an empty
  // optional.
  toolkit::MethodResponse callUpdater(const std::string& method, EncodableValue args = {}) {
    std::optional<toolkit::MethodResponse> response;
    updater->invokeMethod(method, args, [&](const toolkit::MethodResponse& r) { response = r; });
    EXPECT_TRUE(waitUntil([&] { return response.has_value(); }));
    return response.value_or(toolkit::MethodResponse::notImplemented());
  }

  // value(1) yields nullptr when the menu holds fewer than two actions, which lets the tests
  // assert on it.
  QAction* menuItem() const { return window->applicationMenu()->actions().value(1); }

  std::unique_ptr<toolkit::MethodChannel> updater;
};

TEST_F(AppDelegateUpdates, MenuItemAndChannelsFollowACheckWithoutFeed) {
  ASSERT_NE(menuItem(), nullptr);
  EXPECT_EQ(menuItem()->text(), "Check for Updates");
  EXPECT_EQ(window->applicationMenu()->actions().value(0)->text(), "About Zendra");
  EXPECT_EQ(callUpdater("getState").value(), EncodableValue(EncodableMap{{"stage", "idle"}}));

  // No feed configured: the check finds nothing.
  EXPECT_TRUE(callUpdater("checkForUpdates").isSuccess());
  ASSERT_TRUE(waitUntil([&] {
    return delegate->updaterCoordinator->state().stage == host::updates::UpdaterStage::upToDate;
  }));
  EXPECT_EQ(menuItem()->text(), "You're up to date (v" + host::bundleShortVersion() + ")");
  EXPECT_TRUE(menuItem()->isEnabled());
  // The fake timers jump past the six-second upToDate hold, after which the title reverts.
  timers.advance(6s);
  EXPECT_EQ(menuItem()->text(), "Check for Updates");
  // A check that found nothing leaves no staged update, so installing is refused.
  EXPECT_EQ(callUpdater("installAndRelaunch").methodError().code, "no_pending_update");
}

TEST_F(AppDelegateUpdates, UpdateInFocusBringsTheMainWindowForward) {
  window->hide();
  // The driver's focus callback is expected to bring a hidden main window back into view.
  delegate->updaterCoordinator->userDriver()->updateInFocus();
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace zendra::testing
