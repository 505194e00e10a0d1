// CommandTapMonitor and LocalOptionTapMonitor: the two feeds of the tap recogniser.
#include "host/trigger/command_tap_monitor.h"

#include <QPointer>

#include "platform/input_event.h"

namespace zendra::host {

using namespace platform;

uint64_t tapEventMask() {
  // The tap-disabled notifications (0xFFFFFFFE, 0xFFFFFFFF) are in the list but have no bit:
  // only types below 64 do.
  static constexpr uint64_t kTypes[] = {kFlagsChanged,          kKeyDown,
                                        kLeftMouseDown,         kRightMouseDown,
                                        kOtherMouseDown,        kTapDisabledByTimeout,
                                        kTapDisabledByUserInput};
  // Bits are ORed in one per listed type, so the order of kTypes does not matter and a type listed
  // twice sets the same bit.
  uint64_t mask = 0;
  for (uint64_t type : kTypes)
    if (type < 64) mask |= eventMaskBit(static_cast<int>(type));
  return mask;
}

namespace {

// A press of any key or mouse button counts as other input during a modifier tap, so both monitors
// use it to cancel the tap in progress rather than to trigger.
bool isPress(uint32_t type) {
  return type == kKeyDown || type == kLeftMouseDown || type == kRightMouseDown ||
         type == kOtherMouseDown;
}

}  // namespace

CommandTapMonitor::CommandTapMonitor(ShortcutBinding binding,
                                     std::unique_ptr<AccessibilityPermissionProviding> permission,
                                     std::unique_ptr<CommandEventTapManaging> eventTap,
                                     std::function<void()> onTrigger)
    : permission_(std::move(permission)),
      eventTap_(std::move(eventTap)),
      onTrigger_(std::move(onTrigger)),
      recognizer_(std::move(binding)) {}

CommandTapMonitor::~CommandTapMonitor() {
  eventTap_->stop();
}

bool CommandTapMonitor::start() {
  // Repeated starts, such as one from each refresh or retry tick, leave an installed tap alone and
  // never prompt again.
  if (isRunning_) return true;
  if (permission_->isTrusted()) {
    QPointer<CommandTapMonitor> self(this);
    // The callback holds the monitor through a QPointer, so an event that arrives after the
    // monitor is destroyed is dropped.
    const bool started = eventTap_->start([self](uint32_t type, uint16_t keyCode, uint64_t flags) {
      if (self) self->handleEvent(type, keyCode, flags);
    });
    if (started) {
      isRunning_ = true;
      return true;
    }
    // Trusted, yet no tap: a failure of its own, which the prompt would not mend.
    if (permission_->isTrusted()) return false;
  }
  // This point is reached when the application is not trusted. Only the first such start in the
  // monitor's life prompts; later ones, such as LookupTrigger's 2 s retries, just answer false
  // while they wait for the permission.
  if (didRequestPermission_) return false;
  didRequestPermission_ = true;
  permission_->requestPrompt();
  return false;
}

void CommandTapMonitor::stop() {
  eventTap_->stop();
  // Forgetting the partial tap means that a modifier pressed before stop cannot complete a tap
  // after the next start.
  recognizer_.reset();
  isRunning_ = false;
}

void CommandTapMonitor::handleEvent(uint32_t type, uint16_t keyCode, uint64_t flags) {
  // When the system disables the tap for a timeout or for user input, the tap is re-enabled at
  // once; these notifications never reach the recogniser.
  if (type == kTapDisabledByTimeout || type == kTapDisabledByUserInput) {
    eventTap_->reenable();
  } else if (type == kFlagsChanged) {
    // Only a modifier change can complete a tap. The recogniser decides whether this change
    // finishes the bound tap, and onTrigger_ runs synchronously inside the tap callback.
    if (recognizer_.handleFlagsChanged(keyCode, flags)) onTrigger_();
  } else if (isPress(type)) {
    recognizer_.cancelTapInProgress();
  }
}

LocalOptionTapMonitor::LocalOptionTapMonitor(ShortcutBinding binding, EventMonitors& monitors,
                                             std::function<void()> onTrigger)
    : monitors_(monitors), onTrigger_(std::move(onTrigger)), recognizer_(std::move(binding)) {}

LocalOptionTapMonitor::~LocalOptionTapMonitor() {
  if (monitor_) monitors_.removeMonitor(monitor_);
}

bool LocalOptionTapMonitor::start() {
  // A held token means the monitor is already installed, so calling start again changes nothing.
  if (monitor_) return true;
  QPointer<LocalOptionTapMonitor> self(this);
  monitor_ = monitors_.addLocalMonitor(tapEventMask(), [self](const InputEvent& event) {
    if (self) self->handle(event);
    return false;  // watch only: the event goes on unchanged
  });
  // A zero token means the local monitor could not be added; start then answers false, and a later
  // start tries again.
  return monitor_ != 0;
}

void LocalOptionTapMonitor::stop() {
  if (monitor_) {
    monitors_.removeMonitor(monitor_);
    monitor_ = 0;
  }
  recognizer_.reset();
}

void LocalOptionTapMonitor::handle(const InputEvent& event) {
  if (event.type == kFlagsChanged) {
    // The rule is the same as for the session tap. There is no tap-disabled branch, because a
    // local monitor has no tap to re-enable.
    if (recognizer_.handleFlagsChanged(event.keyCode, event.modifierFlags)) onTrigger_();
  } else if (isPress(static_cast<uint32_t>(event.type))) {
    recognizer_.cancelTapInProgress();
  }
}

}  // namespace zendra::host
