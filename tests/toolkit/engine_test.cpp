// Engines: entry points resolved in a real shared library, failures reported, messengers wired.
#include "toolkit/engine.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include "tests/support/coro.h"
#include "toolkit/method_channel.h"

using namespace zendra::toolkit;

namespace {

// The library path comes from the build-defined ZENDRA_TEST_APP_LIBRARY; on failure it records a
// non-fatal failure and returns null, so each test can ASSERT on the result.
std::shared_ptr<AppLibrary> loadTestApp() {
  auto library = AppLibrary::load(ZENDRA_TEST_APP_LIBRARY);
  EXPECT_TRUE(library.ok()) << (library.ok() ? "" : library.error());
  return library.ok() ? *library : nullptr;
}

TEST(Engine, StartsAnEntryPointAndTalksOverItsMessenger) {
  auto library = loadTestApp();
  ASSERT_TRUE(library);
  // Arguments are the library, an engine name and the entry point name; echoMain builds widgets
  // under rootWidget and answers "test/echo" calls with their arguments.
  auto engine = Engine::start(library, "translate_panel", "echoMain");
  ASSERT_TRUE(engine.ok()) << engine.error();
  EXPECT_NE((*engine)->rootWidget(), nullptr);

  MethodChannel echo((*engine)->messenger(), "test/echo");
  auto task = [&]() -> QCoro::Task<MethodResponse> {
    co_return co_await echo.call("echo", EncodableValue("hello"));
  };
  auto response = zendra::testing::runTask(task());
  ASSERT_TRUE(response && response->isSuccess());
  EXPECT_EQ(response->value(), EncodableValue("hello"));
}

TEST(Engine, TwoEnginesOfOneLibraryHaveSeparateMessengers) {
  auto library = loadTestApp();
  ASSERT_TRUE(library);
  auto a = Engine::start(library, "main", "echoMain");
  auto b = Engine::start(library, "translate_panel", "echoMain");
  ASSERT_TRUE(a.ok() && b.ok());
  // Each engine gets its own messenger object, even when both come from one library.
  EXPECT_NE(&(*a)->messenger(), &(*b)->messenger());
  MethodChannel channelA((*a)->messenger(), "test/echo");
  MethodChannel channelB((*b)->messenger(), "test/echo");
  auto task = [&]() -> QCoro::Task<bool> {
    auto ra = co_await channelA.call("x", EncodableValue(1));
    auto rb = co_await channelB.call("x", EncodableValue(2));
    // Each channel must echo its own value, 1 and 2, so a reply routed to the wrong engine makes
    // the task return false.
    co_return ra.value() == EncodableValue(1) && rb.value() == EncodableValue(2);
  };
  EXPECT_EQ(zendra::testing::runTask(task()), std::optional<bool>(true));
}

TEST(Engine, UnknownOrFailingEntryPointsReportFailure) {
  auto library = loadTestApp();
  ASSERT_TRUE(library);
  auto unknown = Engine::start(library, "translate_panel", "noSuchEntry");
  ASSERT_FALSE(unknown.ok());
  // An unknown entry point fails with an error naming it; failingMain returns 3, which is reported
  // as "status 3".
  EXPECT_NE(unknown.error().find("noSuchEntry"), std::string::npos);

  auto failing = Engine::start(library, "main", "failingMain");
  ASSERT_FALSE(failing.ok());
  EXPECT_NE(failing.error().find("status 3"), std::string::npos);
}

TEST(AppLibrary, MissingOrBrokenLibrariesAreReportedWithTheirPath) {
  auto missing = AppLibrary::load("/nonexistent/libzendra_app.so");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("/nonexistent/libzendra_app.so"), std::string::npos);

  QTemporaryFile notALibrary;
  ASSERT_TRUE(notALibrary.open());
  notALibrary.write("this is not an ELF file");
  // flush() puts the text on disk before the loader reads the file by name.
  notALibrary.flush();
  auto broken = AppLibrary::load(notALibrary.fileName());
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().find("Cannot load App library"), std::string::npos);

  // An empty path is refused as well.
  EXPECT_FALSE(AppLibrary::load(QString()).ok());
}

}  // namespace
