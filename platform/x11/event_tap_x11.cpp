// CGCommandEventTap and AccessibilityPermission on the desktop.
#include "platform/x11/event_tap_x11.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <iostream>

#include "platform/backend.h"
#include "platform/fake/event_tap_fake.h"
#include "platform/input_event.h"
#include "platform/x11/x11_input_connection.h"

namespace zendra::platform {

using x11::X11InputConnection;

CGCommandEventTap::~CGCommandEventTap() {
  stop();
}

bool CGCommandEventTap::start(EventHandler handler) {
  stop();
  X11InputConnection* connection = X11InputConnection::instance();
  if (!connection) return false;
  listener_ = connection->addRawListener([handler = std::move(handler)](const InputEvent& e) {
    // The tap's mask: flags changed, key down, left, right and other mouse down.
    if (e.type == kFlagsChanged || (e.type == kKeyDown && !e.isRepeat) ||
        e.type == kLeftMouseDown || e.type == kRightMouseDown || e.type == kOtherMouseDown)
      handler(static_cast<uint32_t>(e.type), e.keyCode, e.modifierFlags);
  });
  return listener_ != 0;
}

void CGCommandEventTap::stop() {
  if (!listener_) return;
  if (X11InputConnection* connection = X11InputConnection::instance())
    connection->removeRawListener(listener_);
  listener_ = 0;
}

bool AccessibilityPermission::isTrusted() {
  X11InputConnection* connection = X11InputConnection::instance();
  return connection && connection->hasRawInput();
}

void AccessibilityPermission::requestPrompt() {
  static const char* kExplanation =
      "Zendra cannot watch the keyboard while other applications have the focus: this session "
      "offers no global input (XInput 2.2 on an X display). Modifier taps work only inside "
      "Zendra; a key combination may work everywhere.";
  std::cerr << kExplanation << std::endl;
  // The desktop notification; fixed text, no outside input reaches the command line.
  const QString gdbus = QStandardPaths::findExecutable("gdbus");
  if (gdbus.isEmpty()) return;
  QProcess::startDetached(
      gdbus, {"call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
              "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify",
              "Zendra", "0", "", "Zendra needs global keyboard access", kExplanation, "[]", "{}",
              "10000"});
}

std::unique_ptr<CommandEventTapManaging> createCommandEventTap() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeCommandEventTap>();
  return std::make_unique<CGCommandEventTap>();
}

std::unique_ptr<AccessibilityPermissionProviding> createAccessibilityPermission() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeAccessibilityPermission>();
  return std::make_unique<AccessibilityPermission>();
}

}  // namespace zendra::platform
