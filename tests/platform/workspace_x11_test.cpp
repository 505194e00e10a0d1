// Desktop switches seen on a real X server: _NET_CURRENT_DESKTOP changes on the root window.
#include "platform/x11/workspace_x11.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "tests/support/coro.h"

namespace zendra::platform {
namespace {

using zendra::testing::spin;
using zendra::testing::waitUntil;

// Sets the property as a window manager does on a switch.
void setCurrentDesktop(int n) {
  ASSERT_EQ(QProcess::execute("xprop", {"-root", "-f", "_NET_CURRENT_DESKTOP", "32c", "-set",
                                        "_NET_CURRENT_DESKTOP", QString::number(n)}),
            0);
}

TEST(WorkspaceX11, ReportsEachSwitchOnceAndStopsWhenRemoved) {
  setCurrentDesktop(0);
  X11Workspace workspace;
  int switches = 0;
  const WorkspaceObserverToken token = workspace.addActiveSpaceObserver([&] { ++switches; });
  ASSERT_NE(token, 0u);

  setCurrentDesktop(1);
  EXPECT_TRUE(waitUntil([&] { return switches == 1; }));
  // A rewrite of the same number is no switch.
  setCurrentDesktop(1);
  spin(std::chrono::milliseconds(150));
  EXPECT_EQ(switches, 1);
  setCurrentDesktop(2);
  EXPECT_TRUE(waitUntil([&] { return switches == 2; }));

  workspace.removeObserver(token);
  workspace.removeObserver(token);  // harmless
  setCurrentDesktop(3);
  spin(std::chrono::milliseconds(150));
  EXPECT_EQ(switches, 2);
}

TEST(WorkspaceX11, ObserverMayRemoveItselfWhileNotified) {
  setCurrentDesktop(0);
  X11Workspace workspace;
  int first = 0, second = 0;
  WorkspaceObserverToken a = 0;
  a = workspace.addActiveSpaceObserver([&] {
    ++first;
    workspace.removeObserver(a);
  });
  workspace.addActiveSpaceObserver([&] { ++second; });
  setCurrentDesktop(4);
  ASSERT_TRUE(waitUntil([&] { return second == 1; }));
  setCurrentDesktop(5);
  ASSERT_TRUE(waitUntil([&] { return second == 2; }));
  EXPECT_EQ(first, 1);
}

}  // namespace
}  // namespace zendra::platform
