// CommandTapMonitor: recognises taps of the bound modifier anywhere in the session through the
// listen-only event tap; LocalOptionTapMonitor: the same inside this application through a
// local event monitor.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "host/trigger/modifier_tap_recognizer.h"
#include "platform/event_monitors.h"
#include "platform/event_tap.h"

namespace zendra::host {

// The events both monitors watch: flags changed, key down, left, right and other mouse down
// (0x200140A). The tap-disabled notifications have no bit; they reach every tap anyway.
uint64_t tapEventMask();

// Needs the accessibility permission; used while the application is not active. Asks for the
// system prompt at most once in its life. Its owner stops it (see stop()).
class CommandTapMonitor : public QObject {
 public:
  // `onTrigger` runs once per recognised tap, on the main thread.
  CommandTapMonitor(ShortcutBinding binding,
                    std::unique_ptr<platform::AccessibilityPermissionProviding> permission,
                    std::unique_ptr<platform::CommandEventTapManaging> eventTap,
                    std::function<void()> onTrigger);
  ~CommandTapMonitor() override;

  // True when the tap runs (at once if it already did). Not trusted: false, and the first
  // such start in this monitor's life requests the system prompt. Trusted but the tap cannot
  // be made: false, no prompt.
  bool start();
  // Stops the tap, forgets a tap in progress and clears isRunning; didRequestPermission stays.
  void stop();

  bool isRunning() const { return isRunning_; }
  bool didRequestPermission() const { return didRequestPermission_; }
  const ModifierTapRecognizer& recognizer() const { return recognizer_; }

 private:
  void handleEvent(uint32_t type, uint16_t keyCode, uint64_t flags);

  std::unique_ptr<platform::AccessibilityPermissionProviding> permission_;
  std::unique_ptr<platform::CommandEventTapManaging> eventTap_;
  std::function<void()> onTrigger_;
  ModifierTapRecognizer recognizer_;
  bool isRunning_ = false;             // the tap is installed
  bool didRequestPermission_ = false;  // the prompt was requested in this monitor's life
};

// Needs no permission; used while the application is active. Never consumes events.
class LocalOptionTapMonitor : public QObject {
 public:
  // `monitors` must outlive the monitor.
  LocalOptionTapMonitor(ShortcutBinding binding, platform::EventMonitors& monitors,
                        std::function<void()> onTrigger);
  ~LocalOptionTapMonitor() override;

  // Installs the local monitor if none is held; answers whether one is held.
  bool start();
  // Removes the monitor if held; always forgets a tap in progress.
  void stop();

  bool isRunning() const { return monitor_ != 0; }
  const ModifierTapRecognizer& recognizer() const { return recognizer_; }

 private:
  void handle(const platform::InputEvent& event);

  platform::EventMonitors& monitors_;
  std::function<void()> onTrigger_;
  platform::MonitorToken monitor_ = 0;  // 0 while not installed
  ModifierTapRecognizer recognizer_;
};

}  // namespace zendra::host
