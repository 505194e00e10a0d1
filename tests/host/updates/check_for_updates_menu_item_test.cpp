// The "Check for Updates" item: placement in the application menu, title and enabling per
// stage, and what a click does.
#include "host/updates/check_for_updates_menu_item.h"

#include <gtest/gtest.h>

#include <QMenu>

#include "host/updates/zendra_updater_user_driver.h"
#include "platform/fake/timers_fake.h"
#include "platform/fake/updater_fake.h"

namespace zendra::host::updates {
namespace {

// Expected title and enabled flag for one stage.
struct TitleCase {
  UpdaterStage stage;
  const char* title;
  bool enabled;
};

// Title and enabling depend only on the stage, plus the version for upToDate. updateAvailable,
// downloading and extracting share one title. readyToInstall and installing share a title but
// differ in enabling.
TEST(CheckForUpdatesTitle, TitleAndEnablingPerStage) {
  const TitleCase cases[] = {
      {UpdaterStage::idle, "Check for Updates", true},
      {UpdaterStage::upToDate, "You're up to date (v1.4.0)", true},
      {UpdaterStage::checking, "Checking for Updates\u2026", false},
      {UpdaterStage::updateAvailable, "Downloading Update\u2026", false},
      {UpdaterStage::downloading, "Downloading Update\u2026", false},
      {UpdaterStage::extracting, "Downloading Update\u2026", false},
      {UpdaterStage::readyToInstall, "Install Update & Restart", true},
      {UpdaterStage::installing, "Install Update & Restart", false},
      {UpdaterStage::error, "Update Check Failed \u2014 Retry", true},
      {UpdaterStage::unsupported, "Move to Applications to Update", false},
  };
  for (const TitleCase& c : cases) {
    EXPECT_EQ(checkForUpdatesTitle(c.stage, "1.4.0"), QString::fromUtf8(c.title))
        << stageName(c.stage);
    EXPECT_EQ(checkForUpdatesEnabled(c.stage), c.enabled) << stageName(c.stage);
  }
  // An empty version drops the parenthesised suffix entirely.
  EXPECT_EQ(checkForUpdatesTitle(UpdaterStage::upToDate, ""), "You're up to date");
}

class MenuItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory hands the coordinator a FakeUpdater and keeps a raw pointer to it. The
    // coordinator owns the fake, so framework_ is only meaningful while coordinator_ lives.
    coordinator_ = std::make_unique<UpdaterCoordinator>(
        timers_, BundleVersions{"/opt/zendra/bin", "1.4.0", "14"},
        [this](platform::UpdaterUserDriver&) {
          auto fake = std::make_unique<platform::FakeUpdater>();
          framework_ = fake.get();
          return fake;
        });
    // start runs before the item exists, so the first refresh below already sees the started
    // state.
    coordinator_->start();
    appMenu_ = bar_.addMenu("Zendra");
    about_ = appMenu_->addAction("About Zendra");
    // About and Quit exist before install, so the tests can show the item being inserted between
    // them at index 1.
    quit_ = appMenu_->addAction("Quit Zendra");
    item_ = std::make_unique<CheckForUpdatesMenuItem>(*coordinator_);
    item_->install(&bar_);
    // State changes reach the item only through this callback. Without it, setState would leave
    // the title unchanged.
    coordinator_->onStateChanged = [this](const UpdaterState& s) { item_->refresh(s); };
    // This refresh covers the state set before the callback was attached.
    item_->refresh(coordinator_->state());
  }

  platform::FakeTimers timers_;
  std::unique_ptr<UpdaterCoordinator> coordinator_;
  platform::FakeUpdater* framework_ = nullptr;
  QMenuBar bar_;
  QMenu* appMenu_ = nullptr;
  QAction* about_ = nullptr;
  QAction* quit_ = nullptr;
  std::unique_ptr<CheckForUpdatesMenuItem> item_;
};

TEST_F(MenuItemTest, InstalledAtIndexOneOfTheApplicationMenu) {
  ASSERT_NE(item_->action(), nullptr);
  EXPECT_EQ(appMenu_->actions().indexOf(item_->action()), 1);
  EXPECT_EQ(appMenu_->actions().indexOf(quit_), 2);
  EXPECT_EQ(item_->action()->text(), "Check for Updates");
  // The item carries no keyboard shortcut.
  EXPECT_TRUE(item_->action()->shortcut().isEmpty());
  // validate answers true for any action other than the item's own.
  EXPECT_TRUE(item_->validate(about_));
}

TEST_F(MenuItemTest, TitleFollowsTheStage) {
  coordinator_->setState(UpdaterState{UpdaterStage::upToDate, {}, {}, {}, {}, {}});
  EXPECT_EQ(item_->action()->text(), "You're up to date (v1.4.0)");
  EXPECT_TRUE(item_->action()->isEnabled());
  coordinator_->setState(UpdaterState{UpdaterStage::downloading, "2.0", "20", 0.3, {}, {}});
  EXPECT_EQ(item_->action()->text(), QString::fromUtf8("Downloading Update\u2026"));
  EXPECT_FALSE(item_->action()->isEnabled());
  // For its own action, validate follows the enabled flag of the current stage.
  EXPECT_FALSE(item_->validate(item_->action()));
  EXPECT_TRUE(item_->validate(quit_));
}

TEST_F(MenuItemTest, ClickInstallsWhenReadyAndChecksOtherwise) {
  std::optional<platform::UpdateChoice> install;
  // Staging an update through the driver puts the coordinator in readyToInstall. A click then
  // answers the held reply with Install instead of starting a check.
  coordinator_->userDriver()->readyToInstall([&](platform::UpdateChoice c) { install = c; });
  item_->action()->trigger();
  EXPECT_EQ(install, platform::UpdateChoice::Install);
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::installing);
  EXPECT_EQ(framework_->userChecks(), 0);

  // In the error state the title offers a retry, and a click starts a user-initiated check on the
  // framework.
  coordinator_->setError("updater_error", "offline");
  EXPECT_EQ(item_->action()->text(), QString::fromUtf8("Update Check Failed \u2014 Retry"));
  item_->action()->trigger();
  EXPECT_EQ(framework_->userChecks(), 1);
  // While the framework reports that it cannot check, a click does nothing, so the count stays at
  // 1.
  framework_->setCanCheck(false);
  item_->action()->trigger();
  EXPECT_EQ(framework_->userChecks(), 1);
}

// install needs a menu in the bar. A null bar, an empty bar and a bar holding only a plain action
// all leave action() null.
TEST(MenuItem, WithoutAnApplicationMenuNothingIsInstalled) {
  platform::FakeTimers timers;
  UpdaterCoordinator coordinator(timers, BundleVersions{"/x", {}, {}}, {});
  CheckForUpdatesMenuItem item(coordinator);
  item.install(nullptr);
  QMenuBar empty;
  item.install(&empty);
  QMenuBar plain;
  plain.addAction("Not a menu");
  item.install(&plain);
  EXPECT_EQ(item.action(), nullptr);
  // With no installed action, refresh has nothing to update.
  item.refresh(UpdaterState{UpdaterStage::checking, {}, {}, {}, {}, {}});  // nothing to do
  QAction other("Other");
  EXPECT_TRUE(item.validate(&other));
  // Without an action of its own, validate answers true for everything, nullptr included.
  EXPECT_TRUE(item.validate(nullptr));
}

// The path contains AppTranslocation, so start moves to unsupported without ever using the empty
// factory.
TEST(MenuItem, UnsupportedCopyReadsMoveToApplicationsAndIsDisabled) {
  platform::FakeTimers timers;
  UpdaterCoordinator coordinator(timers,
                                 BundleVersions{"/tmp/AppTranslocation/1/Zendra.app", {}, {}}, {});
  QMenuBar bar;
  bar.addMenu("Zendra")->addAction("Quit Zendra");
  CheckForUpdatesMenuItem item(coordinator);
  item.install(&bar);
  // The callback is attached before start so the unsupported state reaches the item.
  coordinator.onStateChanged = [&](const UpdaterState& s) { item.refresh(s); };
  coordinator.start();
  ASSERT_NE(item.action(), nullptr);
  EXPECT_EQ(item.action()->text(), "Move to Applications to Update");
  EXPECT_FALSE(item.action()->isEnabled());
}

}  // namespace
}  // namespace zendra::host::updates
