// LookupTrigger: which mechanism watches for the trigger, hot keys, and trigger delivery.
#include "host/trigger/lookup_trigger.h"

#include <QMetaObject>
#include <QPointer>
#include <chrono>
#include <iostream>

#include "host/trigger/shortcut_validator.h"

namespace zendra::host {

using namespace std::chrono_literals;
using platform::HotKeyId;
using toolkit::EncodableMap;

LookupTrigger::LookupTrigger(LookupTriggerEnvironment environment)
    : env_(std::move(environment)), shortcutStore_(env_.defaults) {}

LookupTrigger::~LookupTrigger() {
  // Monitors and timers hold this object weakly; release them before the platform goes.
  commandTapRetryTimer_.reset();
  shortcutRecorder_.reset();
  commandTapMonitor_.reset();
  localOptionTapMonitor_.reset();
  // Each reference is cleared when it is removed, so this does nothing for hot keys that an
  // earlier termination call already removed.
  removeHotKeysForTermination();
}

void LookupTrigger::loadLookupShortcutBinding() {
  // Nothing is rebuilt or refreshed here. rebuildLookupTriggerMonitors and
  // refreshLookupTriggerMonitor must follow for the loaded binding to take effect.
  lookupShortcutBinding_ = shortcutStore_.binding(kLookupTriggerActionId);
}

void LookupTrigger::rebuildLookupTriggerMonitors() {
  // Registrations stop first, because the old tap monitors are about to be replaced and the lookup
  // hot key may belong to the previous binding.
  stopActiveLookupTriggerRegistrations();
  if (lookupShortcutBinding_.kind == ShortcutBindingKind::keyCombo) {
    commandTapMonitor_.reset();
    localOptionTapMonitor_.reset();
    return;
  }
  QPointer<LookupTrigger> self(this);
  auto onTap = [self] {
    if (self) self->handleLookupTrigger("modifier_tap");
  };
  // Both monitors share one onTap, so a tap from either one reaches handleLookupTrigger as
  // "modifier_tap". Each monitor gets its own copy of the binding, so a later change to the
  // binding needs a rebuild.
  commandTapMonitor_ = std::make_unique<CommandTapMonitor>(
      lookupShortcutBinding_, env_.makePermission(), env_.makeEventTap(), onTap);
  localOptionTapMonitor_ =
      std::make_unique<LocalOptionTapMonitor>(lookupShortcutBinding_, env_.monitors, onTap);
}

void LookupTrigger::refreshLookupTriggerMonitor() {
  const bool active = env_.isApplicationActive();
  // A recording suspends everything, whether or not the application is active. A focused text
  // field suspends the triggers only while the application is active, so an inactive application
  // with the focus flag still set keeps its triggers.
  if (shortcutRecorder_ || (active && isMainWindowTextInputFocused_)) {
    stopActiveLookupTriggerRegistrations();
    return;
  }
  // A combination uses only the system hot key, whether the application is active or not. The tap
  // monitors and any pending retry are stopped before the hot key is registered.
  if (lookupShortcutBinding_.kind == ShortcutBindingKind::keyCombo) {
    cancelCommandTapRetry();
    stopCommandTapMonitor();
    if (localOptionTapMonitor_) localOptionTapMonitor_->stop();
    registerLookupHotKeyIfNeeded();
    return;
  }
  // While the application is active, the local monitor sees the application's own events without
  // the accessibility permission, so the session tap and the hot key are released.
  if (active) {
    cancelCommandTapRetry();
    unregisterLookupHotKey();
    stopCommandTapMonitor();
    if (localOptionTapMonitor_) localOptionTapMonitor_->start();
    return;
  }
  unregisterLookupHotKey();
  if (localOptionTapMonitor_) localOptionTapMonitor_->stop();
  // For an inactive application with a tap binding: a started session tap cancels any pending
  // retry. A failure, or having no monitor, schedules the 2 s retry; a second schedule while one
  // is pending is ignored.
  if (commandTapMonitor_ && commandTapMonitor_->start())
    cancelCommandTapRetry();
  else
    scheduleCommandTapRetry();
}

void LookupTrigger::stopActiveLookupTriggerRegistrations() {
  cancelCommandTapRetry();
  stopCommandTapMonitor();
  if (localOptionTapMonitor_) localOptionTapMonitor_->stop();
  unregisterLookupHotKey();
}

void LookupTrigger::scheduleCommandTapRetry() {
  if (commandTapRetryTimer_) return;
  QPointer<LookupTrigger> self(this);
  commandTapRetryTimer_ = env_.timers.start(2000ms, true, [self] {
    // The timer dies with its owner, so a tick never finds it gone; the check is for safety.
    if (!self) return;
    // A tick that finds a combination, a recording or an active application cancels the retry,
    // because refresh handles those cases without the session tap.
    if (self->lookupShortcutBinding_.kind == ShortcutBindingKind::keyCombo ||
        self->shortcutRecorder_ || self->env_.isApplicationActive()) {
      self->cancelCommandTapRetry();
      return;
    }
    // CommandTapMonitor prompts only once, so repeated ticks just poll until the permission is
    // granted.
    if (self->commandTapMonitor_ && self->commandTapMonitor_->start())
      self->cancelCommandTapRetry();
  });
}

void LookupTrigger::cancelCommandTapRetry() {
  if (!commandTapRetryTimer_) return;
  commandTapRetryTimer_->stop();
  // Dropped on a later turn: this may run inside the timer's own tick.
  QMetaObject::invokeMethod(
      this, [timer = std::shared_ptr<platform::Timer>(std::move(commandTapRetryTimer_))] {},
      Qt::QueuedConnection);
}

void LookupTrigger::stopCommandTapMonitor() {
  if (commandTapMonitor_) commandTapMonitor_->stop();
}

void LookupTrigger::unregisterLookupHotKey() {
  // A zero ref means nothing is registered. The ref is zeroed after each unregister, so calling
  // this twice is harmless.
  if (!lookupHotKeyRef_) return;
  env_.hotKeys.unregisterHotKey(lookupHotKeyRef_);
  lookupHotKeyRef_ = 0;
}

void LookupTrigger::installHotKeyHandlerIfNeeded() {
  // One handler serves every hot key of this trigger. It is installed once and kept until
  // removeHotKeysForTermination.
  if (hotKeyHandler_) return;
  QPointer<LookupTrigger> self(this);
  hotKeyHandler_ = env_.hotKeys.installHandler([self](std::optional<HotKeyId> id) {
    if (!self) return;
    // The source is worked out inside the system callback, and only the string is carried to the
    // queued call.
    const std::string source = hotKeySource(id);
    // Started on a later turn, as the system's handler must return at once.
    QMetaObject::invokeMethod(
        self,
        [self, source] {
          if (self) self->handleLookupTrigger(source);
        },
        Qt::QueuedConnection);
  });
}

bool LookupTrigger::registerLookupHotKeyIfNeeded() {
  if (lookupShortcutBinding_.kind != ShortcutBindingKind::keyCombo) return false;
  if (!ShortcutValidator::isValid(lookupShortcutBinding_)) {
    // An invalid stored combination is replaced by the default and saved, but nothing is
    // registered on this call. The caller gets false, and the next refresh acts on the default.
    lookupShortcutBinding_ = ShortcutBinding::defaultBinding();
    shortcutStore_.save(lookupShortcutBinding_);
    return false;
  }
  // When the hot key is already registered, it is not registered again, so repeated refreshes keep
  // the same ref.
  if (lookupHotKeyRef_) return true;
  installHotKeyHandlerIfNeeded();
  auto registration =
      env_.hotKeys.registerHotKey(lookupShortcutBinding_.keyCode, lookupShortcutBinding_.modifiers,
                                  HotKeyId{hotKeySignature, lookupHotKeyId});
  // A failed registration is only logged. The ref stays zero, so the next refresh tries again.
  if (!registration) {
    writeLog("Unable to register lookup shortcut: " + std::to_string(registration.error()));
    return false;
  }
  lookupHotKeyRef_ = *registration;
  return true;
}

bool LookupTrigger::canRegisterLookupHotKey(const ShortcutBinding& binding) {
  if (binding.kind != ShortcutBindingKind::keyCombo) return true;
  if (!ShortcutValidator::isValid(binding)) return false;
  // The probe uses probeHotKeyId rather than lookupHotKeyId, and it is unregistered at once. The
  // hot key registered under the lookup id is left untouched.
  auto probe = env_.hotKeys.registerHotKey(binding.keyCode, binding.modifiers,
                                           HotKeyId{hotKeySignature, probeHotKeyId});
  if (!probe) return false;
  env_.hotKeys.unregisterHotKey(*probe);
  return true;
}

std::string LookupTrigger::hotKeySource(std::optional<HotKeyId> id) {
  // The signature is not checked.
  if (id && id->id == recordCaseHotKeyId) return "record_case";
  return "hotkey";
}

void LookupTrigger::handleLookupTrigger(const std::string& source) {
  // The returned task is not awaited. Delivery continues by itself once the authentication check
  // answers.
  deliverLookupTrigger(source);
}

QCoro::Task<void> LookupTrigger::deliverLookupTrigger(std::string source) {
  QPointer<LookupTrigger> self(this);
  const bool canRequest = co_await env_.canAttemptAuthenticatedRequest();
  // The trigger may have been destroyed while the session was answering, so it is checked again
  // after the await.
  if (!self) co_return;
  if (canRequest)
    emitHotKeyEvent(source);
  else
    env_.bringMainWindowForward();
}

void LookupTrigger::emitHotKeyEvent(const std::string& source) {
  QPointer<LookupTrigger> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, source] {
        if (!self) return;
        const platform::Point pointer = self->env_.screens.mouseLocation();
        // The sink is checked only in the queued call, so a listener that cancels between queueing
        // and delivery gets nothing.
        if (!self->eventSink_) return;
        self->eventSink_->success(
            EncodableMap{{"source", source}, {"mouseX", pointer.x}, {"mouseY", pointer.y}});
      },
      Qt::QueuedConnection);
}

std::optional<toolkit::MethodError> LookupTrigger::onListen(
    const toolkit::EncodableValue&, std::unique_ptr<toolkit::EventSink> events) {
  eventSink_ = std::move(events);
  return std::nullopt;
}

std::optional<toolkit::MethodError> LookupTrigger::onCancel(const toolkit::EncodableValue&) {
  eventSink_.reset();
  return std::nullopt;
}

void LookupTrigger::stopForTermination() {
  // Registrations stop before the monitors are dropped, so each monitor's destructor finds its tap
  // or local monitor already stopped.
  stopActiveLookupTriggerRegistrations();
  commandTapMonitor_.reset();
  localOptionTapMonitor_.reset();
}

void LookupTrigger::removeHotKeysForTermination() {
  unregisterLookupHotKey();
  if (recordCaseHotKeyRef_) {
    env_.hotKeys.unregisterHotKey(recordCaseHotKeyRef_);
    recordCaseHotKeyRef_ = 0;
  }
  if (hotKeyHandler_) {
    env_.hotKeys.removeHandler(hotKeyHandler_);
    hotKeyHandler_ = 0;
  }
}

void LookupTrigger::writeLog(const std::string& line) const {
  if (env_.log)
    env_.log(line);
  else
    std::cerr << line << std::endl;
}

}  // namespace zendra::host
