// Test helpers for global input under Xvfb: xdotool, another client's window and grabs.
#pragma once

#include <QProcess>
#include <QStringList>
#include <chrono>

#include "tests/support/coro.h"

namespace zendra::testing {

// Runs xdotool with `args` and waits for it; answers whether it succeeded.
// It acts for the user: on a display where this program is an untrusted client, it connects as a
// trusted one (ZENDRA_TRUSTED_XAUTHORITY, see tests/support/x11_fault_display.sh).
inline bool xdotool(const QStringList& args) {
  QProcess p;
  if (qEnvironmentVariableIsSet("ZENDRA_TRUSTED_XAUTHORITY")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XAUTHORITY", qEnvironmentVariable("ZENDRA_TRUSTED_XAUTHORITY"));
    p.setProcessEnvironment(env);
  }
  p.start("xdotool", args);
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Another X client: its own connection, a plain mapped window that takes the keyboard focus,
// and key grabs of its own. Closed when destroyed.
class OtherClient {
 public:
  OtherClient();
  ~OtherClient();
  // Gives the keyboard focus to the client's window.
  void focus();
  // Grabs `keysym` with X modifiers `mods` on the root window (all four lock variants).
  void grabKey(unsigned long keysym, unsigned int mods);
  // Presses or releases the key of `keysym` through XTest, exactly that key and nothing else
  // (xdotool presses the left key of a modifier before a right one).
  void fakeKey(unsigned long keysym, bool press);
  bool isOpen() const { return display_ != nullptr; }

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
};

}  // namespace zendra::testing
