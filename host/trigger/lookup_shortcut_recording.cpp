// LookupTrigger: recording, saving and resetting the lookup binding, and the text-focus flag.
#include <QPointer>

#include "host/trigger/lookup_trigger.h"
#include "host/trigger/shortcut_validator.h"

namespace zendra::host {

using Kind = ShortcutRecordingResult::Kind;

void LookupTrigger::beginLookupShortcutRecording(toolkit::MethodResult result) {
  // Only one recording runs at a time. A second request gets an error, and the first request's
  // result stays pending.
  if (shortcutRecorder_) {
    result.error("recording_in_progress", "Shortcut recording is already active.");
    return;
  }
  // The MethodResult moves into a shared_ptr so that the recorder's completion callback can answer
  // it later. The QPointer drops the completion if the trigger is gone.
  auto reply = std::make_shared<toolkit::MethodResult>(std::move(result));
  QPointer<LookupTrigger> self(this);
  shortcutRecorder_ = std::make_unique<ShortcutRecorder>(
      env_.monitors, [self, reply](const ShortcutRecordingResult& recording) {
        if (self) self->finishLookupShortcutRecording(recording, reply);
      });
  // A refresh while shortcutRecorder_ is set stops every trigger registration, so the keys being
  // recorded do not fire the lookup.
  refreshLookupTriggerMonitor();
  if (shortcutRecorder_->start()) return;
  // The recorder is dropped before the second refresh, so that refresh sees no recording and
  // restores the normal registrations before the error is answered.
  shortcutRecorder_.reset();
  refreshLookupTriggerMonitor();
  reply->error("recording_unavailable", "Shortcut recording is unavailable.");
}

void LookupTrigger::finishLookupShortcutRecording(const ShortcutRecordingResult& recording,
                                                  std::shared_ptr<toolkit::MethodResult> result) {
  if (shortcutRecorder_) {
    shortcutRecorder_->stop();
    // This runs inside the recorder's own monitor handler: release it on a later turn.
    shortcutRecorder_.release()->deleteLater();
  }
  switch (recording.kind) {
    // A completed recording still has to pass validation and the hot-key probe. If either fails,
    // an error is answered and the old binding stays.
    case Kind::completed: saveLookupShortcutBinding(*recording.binding, std::move(result)); return;
    case Kind::invalid:
      // No refresh: the main window opens the next recording at once.
      result->error("invalid_shortcut", recording.message);
      return;
    case Kind::cancelled:
      refreshLookupTriggerMonitor();
      result->error("cancelled", "Shortcut recording was cancelled.");
      return;
    // The completed and resetDefault cases end in applyBinding, which refreshes by itself. The
    // pending case only refreshes and does not answer yet.
    case Kind::resetDefault: result->success(resetLookupShortcutBinding().toMap()); return;
    case Kind::pending: refreshLookupTriggerMonitor(); return;
  }
}

void LookupTrigger::saveLookupShortcutBinding(const ShortcutBinding& binding,
                                              std::shared_ptr<toolkit::MethodResult> result) {
  if (!ShortcutValidator::isValid(binding)) {
    result->error("invalid_shortcut", kConflictsWithSystemMessage);
    return;
  }
  // A tap binding skips the probe. A combination is registered under the probe id and then
  // unregistered at once, so a combination the system refuses to register is rejected here.
  if (binding.kind == ShortcutBindingKind::keyCombo && !canRegisterLookupHotKey(binding)) {
    result->error("hotkey_unavailable", "Shortcut is unavailable or already in use.");
    return;
  }
  applyBinding(binding);
  result->success(binding.toMap());
}

ShortcutBinding LookupTrigger::resetLookupShortcutBinding() {
  const ShortcutBinding binding = ShortcutBinding::defaultBinding();
  applyBinding(binding);
  return binding;
}

void LookupTrigger::applyBinding(const ShortcutBinding& binding) {
  // The store is written first. Then the monitors are rebuilt and refreshed in that order, because
  // a rebuild leaves every mechanism stopped.
  shortcutStore_.save(binding);
  lookupShortcutBinding_ = binding;
  rebuildLookupTriggerMonitors();
  refreshLookupTriggerMonitor();
}

void LookupTrigger::setMainWindowTextInputFocused(bool focused) {
  // A repeated report of the same focus is ignored, so it restarts nothing.
  if (focused == isMainWindowTextInputFocused_) return;
  isMainWindowTextInputFocused_ = focused;
  refreshLookupTriggerMonitor();
}

}  // namespace zendra::host
