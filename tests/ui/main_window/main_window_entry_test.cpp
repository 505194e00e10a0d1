// The App library's entry point `main`, run in an engine as the host runs it: it loads the
// fonts, configures the base URL, restores the session and builds the window in the root.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QLineEdit>

#include "tests/support/coro.h"
#include "tests/ui/main_window/scripted_host.h"
#include "toolkit/engine.h"

namespace zendra::testing {
namespace {

TEST(MainWindowEntryPoint, BuildsTheWindowInTheEngineRoot) {
  auto library = toolkit::AppLibrary::load(toolkit::AppLibrary::locate());
  ASSERT_TRUE(library) << library.error();
  auto engine = toolkit::Engine::start(*library, "main_window", "main");
  ASSERT_TRUE(engine) << engine.error();
  auto host = std::make_unique<ScriptedHost>((*engine)->messenger());

  QWidget* root = (*engine)->rootWidget();
  root->resize(700, 520);
  root->show();
  ASSERT_TRUE(waitUntil([&] {
    auto* email = root->findChild<QLineEdit*>("main-window-email-field");
    return email && email->isVisibleTo(root);
  }));
  EXPECT_EQ(root->windowTitle(), "Zendra");
  EXPECT_TRUE(QFontDatabase::families().contains("Geist"));
  ASSERT_GE(host->log().size(), 2u);
  EXPECT_EQ(host->log()[0], "zendra/auth configureBaseUrl");

  // Destroying the engine takes the window down with it; the host's channels go first, as
  // the messenger they sit on dies with the engine.
  host.reset();
  engine->reset();
  spin();
}

}  // namespace
}  // namespace zendra::testing
