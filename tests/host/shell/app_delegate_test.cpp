// The delegate's start-up, the main window's key equivalents and the application lifecycle.
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "tests/host/shell/delegate_fixture.h"

namespace zendra::testing {
namespace {

using platform::InputEvent;

// This fixture adds nothing, so each test calls start() itself or deliberately leaves the delegate
// unstarted.
class AppDelegateTest : public DelegateFixture {};

TEST_F(AppDelegateTest, StartUpWiresBothEnginesAndShowsTheMainWindow) {
  start();
  EXPECT_TRUE(delegate->isConfigured);
  EXPECT_EQ(delegate->mainWindow.data(), window.get());
  EXPECT_EQ(delegate->mainViewController, window->engine());
  EXPECT_EQ(window->windowTitle(), "Zendra");
  EXPECT_TRUE(window->isVisible());
  // The main engine's root widget becomes the window's central widget.
  EXPECT_EQ(window->centralWidget(), TestEngines::main->rootWidget);

  // The panel exists with its own engine, hidden until a card is shown.
  ASSERT_NE(panel(), nullptr);
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_EQ(TestEngines::panel->engineName, "translate_panel");
  EXPECT_EQ(TestEngines::panel->entryPoint, "translatePanelMain");
  EXPECT_EQ(delegate->overlayViewController.data(), TestEngines::panel->rootWidget);
  EXPECT_EQ(TestEngines::panel->rootWidget->window(), panel());
  // Before any card is shown, the panel keeps a 960 x 220 frame at the origin.
  EXPECT_EQ(panel()->frame(), (platform::Rect{0, 0, 960, 220}));
  // The panel takes no focus, does not activate when shown, has no frame and stays on top.
  const Qt::WindowFlags flags = panel()->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(panel()->testAttribute(Qt::WA_ShowWithoutActivating));

  // "zendra/ocr" answers on the panel engine, and the space observer is registered.
  EXPECT_TRUE(call("hideOverlay").isSuccess());
  EXPECT_EQ(workspace.observerCount(), 1);
}

TEST_F(AppDelegateTest, SecondConfigurationDoesNothing) {
  start();
  toolkit::Engine* panelEngine = delegate->overlayEngine.get();
  auto* firstPanel = panel();
  // Configuring again with the same engine and window succeeds, but creates no second panel
  // engine, panel or space observer.
  auto again = delegate->configureMainWindow(*window->engine(), window.get());
  EXPECT_TRUE(again.ok());
  EXPECT_EQ(delegate->overlayEngine.get(), panelEngine);
  EXPECT_EQ(panel(), firstPanel);
  EXPECT_EQ(workspace.observerCount(), 1);
}

TEST_F(AppDelegateTest, PanelEngineThatFailsToStartFailsTheStartUp) {
  // Status 3 makes the panel engine's entry point fail. awakeFromNib reports that failure inside
  // its own message, and no panel is left.
  TestEngines::panelStatus = 3;
  auto awake = window->awakeFromNib();
  ASSERT_FALSE(awake.ok());
  EXPECT_EQ(awake.error(),
            "The translate panel engine did not start: Entry point 'translatePanelMain' failed "
            "to start (status 3)");
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(AppDelegateTest, WindowWithoutDelegateStillGetsItsEngine) {
  // The window has a null delegate.
  host::MainWindow lone(testEngineStarter(), nullptr);
  ASSERT_TRUE(lone.awakeFromNib().ok());
  EXPECT_NE(lone.engine(), nullptr);
  EXPECT_EQ(lone.centralWidget(), lone.engine()->rootWidget());
  // The fixture's delegate is never configured by a window it was not given.
  EXPECT_FALSE(delegate->isConfigured);
}

TEST_F(AppDelegateTest, ClosedMainWindowComesBackWithItsStateOnReopen) {
  start();
  // Text typed into the main engine's widget tree before closing later shows whether the window's
  // state was kept.
  auto* field = new QLineEdit(TestEngines::main->rootWidget);
  field->setText("typed before closing");
  QSignalSpy quits(window.get(), &host::MainWindow::terminationRequested);
  window->close();
  // Processing pending events lets the close take effect.
  spin();
  EXPECT_FALSE(window->isVisible());
  // Closing the last window neither terminates the application nor emits a termination request.
  EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
  EXPECT_EQ(quits.count(), 0);

  // Reopen shows the same window again. The kept field text and the same root widget show it was
  // hidden, not rebuilt.
  EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(field->text(), "typed before closing");
  EXPECT_EQ(window->engine()->rootWidget(), TestEngines::main->rootWidget);
}

TEST_F(AppDelegateTest, ReopenWithoutMainWindowAnswersTrue) {
  // With no start(), there is no main window, and reopen still answers true.
  EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));
  EXPECT_TRUE(delegate->applicationSupportsSecureRestorableState());
}

// Each row gives the modifier flags and characters of a key-down and the action it should cause.
struct KeyEquivalentCase {
  const char* name;
  uint64_t flags;
  const char* characters;
  enum { Quit, Close, None } expected;
};

class KeyEquivalentTest : public DelegateFixture,
                          public ::testing::WithParamInterface<KeyEquivalentCase> {};

TEST_P(KeyEquivalentTest, OnlyCommandAloneWithQOrWActs) {
  start();
  const KeyEquivalentCase& c = GetParam();
  QSignalSpy quits(window.get(), &host::MainWindow::terminationRequested);
  InputEvent event;
  event.type = platform::kKeyDown;
  event.modifierFlags = c.flags;
  event.charactersIgnoringModifiers = c.characters;
  // Only Quit and Close count as handled. Quit emits exactly one termination request, and Close
  // alone hides the window.
  const bool handled = window->performKeyEquivalent(event);
  EXPECT_EQ(handled, c.expected != KeyEquivalentCase::None);
  EXPECT_EQ(quits.count(), c.expected == KeyEquivalentCase::Quit ? 1 : 0);
  EXPECT_EQ(window->isVisible(), c.expected != KeyEquivalentCase::Close);
}

// Caps Lock and an upper-case Q still count. Extra Shift, Option or Control, another key, or empty
// characters do not.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyEquivalentTest,
    ::testing::Values(
        KeyEquivalentCase{"CommandQ", platform::kCommandFlag, "q", KeyEquivalentCase::Quit},
        KeyEquivalentCase{"CommandUpperQ", platform::kCommandFlag, "Q", KeyEquivalentCase::Quit},
        KeyEquivalentCase{"CommandQWithCapsLock", platform::kCommandFlag | platform::kCapsLockFlag,
                          "q", KeyEquivalentCase::Quit},
        KeyEquivalentCase{"CommandW", platform::kCommandFlag, "w", KeyEquivalentCase::Close},
        KeyEquivalentCase{"ShiftCommandQ", platform::kCommandFlag | platform::kShiftFlag, "q",
                          KeyEquivalentCase::None},
        KeyEquivalentCase{"OptionCommandW", platform::kCommandFlag | platform::kOptionFlag, "w",
                          KeyEquivalentCase::None},
        KeyEquivalentCase{"ControlQ", platform::kControlFlag, "q", KeyEquivalentCase::None},
        KeyEquivalentCase{"CommandOtherKey", platform::kCommandFlag, "x", KeyEquivalentCase::None},
        KeyEquivalentCase{"CommandNoCharacters", platform::kCommandFlag, "",
                          KeyEquivalentCase::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, SuperQInsideTheEngineReachesTheWindowFirst) {
  start();
  auto* field = new QLineEdit(TestEngines::main->rootWidget);
  field->show();
  QSignalSpy quits(window.get(), &host::MainWindow::terminationRequested);
  // Meta+Q is taken before the field inserts anything: one termination request follows and the
  // field stays empty.
  QTest::keyClick(field, Qt::Key_Q, Qt::MetaModifier);
  EXPECT_EQ(quits.count(), 1);
  EXPECT_EQ(field->text(), "");
  // Adding Shift makes the key press act no more, so no second request is emitted.
  QTest::keyClick(field, Qt::Key_Q, Qt::MetaModifier | Qt::ShiftModifier);
  EXPECT_EQ(quits.count(), 1);
  QTest::keyClick(field, Qt::Key_W, Qt::MetaModifier);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(AppDelegateTest, ApplicationMenuOffersQuitAndCloseWithTheirShortcuts) {
  // start() is not called, so the menu and its actions exist as soon as the window is built.
  const QList<QAction*> actions = window->applicationMenu()->actions();
  ASSERT_GE(actions.size(), 2);
  EXPECT_EQ(actions.front()->text(), "About Zendra");
  QAction* close = nullptr;
  QAction* quit = nullptr;
  for (QAction* a : actions) {
    if (a->text() == "Close Window") close = a;
    if (a->text() == "Quit Zendra") quit = a;
  }
  ASSERT_TRUE(close && quit);
  EXPECT_EQ(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
  EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  QSignalSpy quits(window.get(), &host::MainWindow::terminationRequested);
  // Triggering Quit from the menu emits the same termination request as the key equivalent.
  quit->trigger();
  EXPECT_EQ(quits.count(), 1);
}

TEST_F(AppDelegateTest, SpaceSwitchDismissesAShownCardOnly) {
  start();
  // With no card shown, a space switch reports nothing.
  workspace.switchSpace();
  EXPECT_TRUE(dismissals().empty());

  ASSERT_TRUE(call("showOverlay", DelegateFixture::showArguments(700, 800)).isSuccess());
  workspace.switchSpace();
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_EQ(dismissals(), std::vector<std::string>{"active_space"});
}

TEST_F(AppDelegateTest, TerminationRemovesEveryRegistration) {
  start();
  ASSERT_TRUE(call("showOverlay", DelegateFixture::showArguments(700, 800)).isSuccess());
  EXPECT_EQ(monitors.localCount(), 2);
  EXPECT_EQ(monitors.globalCount(), 2);
  // applicationWillTerminate removes all four monitors and the space observer. A later space
  // switch then sends no dismissal, even though a card was shown.
  delegate->applicationWillTerminate();
  EXPECT_EQ(monitors.localCount(), 0);
  EXPECT_EQ(monitors.globalCount(), 0);
  EXPECT_EQ(workspace.observerCount(), 0);
  workspace.switchSpace();
  EXPECT_TRUE(dismissals().empty());
}

}  // namespace
}  // namespace zendra::testing
