// LookupTrigger: the application delegate's lookup-trigger state and operations: which
// mechanism watches for the trigger, hot keys, recording a new binding, and delivery of
// trigger events on `zendra/hotkey`.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/trigger/command_tap_monitor.h"
#include "host/trigger/shortcut_binding_store.h"
#include "host/trigger/shortcut_recorder.h"
#include "platform/event_monitors.h"
#include "platform/event_tap.h"
#include "platform/hot_keys.h"
#include "platform/screens.h"
#include "platform/settings.h"
#include "platform/timers.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

namespace zendra::host {

// What the trigger needs from the delegate and the platform. References must outlive the
// LookupTrigger.
struct LookupTriggerEnvironment {
  platform::Settings& defaults;
  platform::EventMonitors& monitors;
  platform::HotKeys& hotKeys;
  platform::Timers& timers;
  platform::Screens& screens;
  // A new session tap and permission for each CommandTapMonitor.
  std::function<std::unique_ptr<platform::CommandEventTapManaging>()> makeEventTap = {};
  std::function<std::unique_ptr<platform::AccessibilityPermissionProviding>()> makePermission = {};
  // Whether the application is active (its windows have the keyboard).
  std::function<bool()> isApplicationActive = {};
  // Activates the application and brings the main window forward (when there is one).
  std::function<void()> bringMainWindowForward = {};
  // The account session's answer: an access token is held, or a refresh token can be read.
  std::function<QCoro::Task<bool>()> canAttemptAuthenticatedRequest = {};
  // One plain log line; empty means standard error.
  std::function<void(const std::string&)> log = {};
  // Facilities created for the trigger alone, kept alive as long as it.
  std::vector<std::shared_ptr<void>> owned = {};
};

// Lives as long as the delegate. Main thread only. It is also the stream handler of
// `zendra/hotkey`: a listener's sink replaces the previous one; events go out only while a
// sink is held.
class LookupTrigger : public QObject, public toolkit::StreamHandler {
 public:
  explicit LookupTrigger(LookupTriggerEnvironment environment);
  ~LookupTrigger() override;

  // Start-up: loads the binding of the lookup action from the store.
  void loadLookupShortcutBinding();

  // After the binding changes: stops every registration, then builds the two tap monitors
  // for a tap binding (not started) or drops them for a combination.
  void rebuildLookupTriggerMonitors();
  // Starts or stops the mechanisms for the situation; the first matching row decides:
  // recording -> nothing; active with a focused text field -> nothing; combination -> hot
  // key; active tap -> local monitor; inactive tap -> session tap (retried every 2 s).
  void refreshLookupTriggerMonitor();
  // Cancels the retry, stops both tap monitors and unregisters the lookup hot key. The
  // monitors stay; the case-recording hot key is not touched.
  void stopActiveLookupTriggerRegistrations();
  // True when the lookup hot key is registered (registering it now if needed).
  bool registerLookupHotKeyIfNeeded();
  // Whether `binding` could be used now: a tap always; a combination when a probe
  // registration (id 900) succeeds.
  bool canRegisterLookupHotKey(const ShortcutBinding& binding);
  // "record_case" for id 2; "hotkey" for id 1, any other id and an unreadable id.
  static std::string hotKeySource(std::optional<platform::HotKeyId> id);
  // Delivers a fired trigger when the account session can make requests; otherwise brings
  // the main window forward and sends nothing.
  void handleLookupTrigger(const std::string& source);
  // Sends {"source", "mouseX", "mouseY"} on a later turn of the event loop, with the pointer
  // read then; dropped without a listener.
  void emitHotKeyEvent(const std::string& source);

  // "recordShortcut": `result` is answered exactly once, when the recording ends.
  void beginLookupShortcutRecording(toolkit::MethodResult result);
  void finishLookupShortcutRecording(const ShortcutRecordingResult& recording,
                                     std::shared_ptr<toolkit::MethodResult> result);
  void saveLookupShortcutBinding(const ShortcutBinding& binding,
                                 std::shared_ptr<toolkit::MethodResult> result);
  // "resetShortcutBinding": saves and applies the default binding; answers it.
  ShortcutBinding resetLookupShortcutBinding();

  // "setTextInputFocused": refreshes when the flag changes.
  void setMainWindowTextInputFocused(bool focused);
  // Termination, first part: stops every registration and drops the tap monitors.
  void stopForTermination();
  // Termination, last part: unregisters both hot keys and removes the hot-key handler.
  void removeHotKeysForTermination();

  // zendra/hotkey
  std::optional<toolkit::MethodError> onListen(const toolkit::EncodableValue& arguments,
                                               std::unique_ptr<toolkit::EventSink> events) override;
  std::optional<toolkit::MethodError> onCancel(const toolkit::EncodableValue& arguments) override;

  // State, read by the delegate and tests.
  const ShortcutBinding& lookupShortcutBinding() const { return lookupShortcutBinding_; }
  bool isMainWindowTextInputFocused() const { return isMainWindowTextInputFocused_; }
  bool isRecording() const { return shortcutRecorder_ != nullptr; }
  CommandTapMonitor* commandTapMonitor() const { return commandTapMonitor_.get(); }
  LocalOptionTapMonitor* localOptionTapMonitor() const { return localOptionTapMonitor_.get(); }
  bool hasCommandTapRetryTimer() const { return commandTapRetryTimer_ != nullptr; }
  bool isLookupHotKeyRegistered() const { return lookupHotKeyRef_ != 0; }
  bool hasEventSink() const { return eventSink_ != nullptr; }

  static constexpr uint32_t hotKeySignature = platform::fourCharCode("ZNDA");
  static constexpr uint32_t lookupHotKeyId = 1;
  static constexpr uint32_t recordCaseHotKeyId = 2;
  static constexpr uint32_t probeHotKeyId = 900;

 private:
  void scheduleCommandTapRetry();
  void cancelCommandTapRetry();
  void stopCommandTapMonitor();
  void unregisterLookupHotKey();
  void installHotKeyHandlerIfNeeded();
  void applyBinding(const ShortcutBinding& binding);
  QCoro::Task<void> deliverLookupTrigger(std::string source);
  void writeLog(const std::string& line) const;

  LookupTriggerEnvironment env_;
  ShortcutBindingStore shortcutStore_;
  ShortcutBinding lookupShortcutBinding_ = ShortcutBinding::defaultBinding();
  std::unique_ptr<toolkit::EventSink> eventSink_;
  std::unique_ptr<CommandTapMonitor> commandTapMonitor_;          // tap bindings only
  std::unique_ptr<LocalOptionTapMonitor> localOptionTapMonitor_;  // tap bindings only
  std::unique_ptr<ShortcutRecorder> shortcutRecorder_;            // set while recording
  std::unique_ptr<platform::Timer> commandTapRetryTimer_;         // background tap waiting
  bool isMainWindowTextInputFocused_ = false;
  platform::HotKeyRef lookupHotKeyRef_ = 0;
  platform::HotKeyRef recordCaseHotKeyRef_ = 0;   // no operation registers it
  platform::HotKeyHandlerRef hotKeyHandler_ = 0;  // installed on first registration
};

}  // namespace zendra::host
