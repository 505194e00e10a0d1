// ShortcutRecordingSession and ShortcutRecorder.
#include "host/trigger/shortcut_recorder.h"

#include <QPointer>

#include "host/trigger/shortcut_validator.h"
#include "platform/input_event.h"

namespace zendra::host {

using namespace platform;

namespace {

// The AppKit flag of a tap key: Option for 58 and 61, Control for 59 and 62.
uint64_t tapKeyFlag(uint16_t keyCode) {
  // Only meaningful for tap codes, since every other code falls to Control. Both callers pass a
  // code already checked by isTapKeyCode.
  return (keyCode == 58 || keyCode == 61) ? kOptionFlag : kControlFlag;
}

uint32_t tapKeyCarbonFlag(uint16_t keyCode) {
  return (keyCode == 58 || keyCode == 61) ? kOptionKey : kControlKey;
}

}  // namespace

// Used only to choose the refusal message for a lone non-tap modifier.
bool ShortcutRecordingSession::isModifierKeyCode(uint16_t keyCode) {
  switch (keyCode) {
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 60:
    case 61:
    case 62:
    case 63: return true;
    default: return false;
  }
}

ShortcutRecordingResult ShortcutRecordingSession::handleKeyDown(uint16_t keyCode,
                                                                uint64_t modifierFlags) {
  // Any key down ends a pending modifier tap: a held modifier becomes part of the combination
  // being judged.
  pendingModifierKeyCode.reset();
  pendingModifierCancelled = false;
  const uint32_t mask = ShortcutValidator::carbonModifiers(modifierFlags);
  // Delete, Forward Delete and Escape act as commands only with none of Command, Shift, Option or
  // Control held. Caps Lock or Function alone still count as mask 0. With Command held, for
  // example, these keys are judged as combinations below.
  if (mask == 0) {
    if (keyCode == 51 || keyCode == 117) return ShortcutRecordingResult::resetDefault();
    if (keyCode == 53) return ShortcutRecordingResult::cancelled();
  }
  // Checked before isValid, which would also reject these pairs, so the user gets the specific
  // conflict message instead of the generic one.
  if (ShortcutValidator::reservedSystemShortcuts().count({keyCode, mask}))
    return ShortcutRecordingResult::invalid(kConflictsWithSystemMessage);
  const ShortcutBinding combo{kLookupTriggerActionId, ShortcutBindingKind::keyCombo, keyCode, mask};
  if (ShortcutValidator::isValid(combo)) return ShortcutRecordingResult::completed(combo);
  // Reached for an ordinary key with mask 0, or for a key outside the labelled table even when
  // modifiers are held.
  return ShortcutRecordingResult::invalid(kModifierTapOrComboMessage);
}

ShortcutRecordingResult ShortcutRecordingSession::handleFlagsChanged(uint16_t keyCode,
                                                                     uint64_t modifierFlags) {
  const uint32_t mask = ShortcutValidator::carbonModifiers(modifierFlags);
  if (!pendingModifierKeyCode) {
    if (ShortcutValidator::isTapKeyCode(keyCode)) {
      // Armed only when this key's own flag is set and its bit is the sole Carbon modifier. For
      // example, pressing Left Option with Shift already down gives mask 0x0A00 and does not arm.
      if ((modifierFlags & tapKeyFlag(keyCode)) && mask == tapKeyCarbonFlag(keyCode)) {
        pendingModifierKeyCode = keyCode;
        pendingModifierCarbonFlag = tapKeyCarbonFlag(keyCode);
        pendingModifierCancelled = false;
      }
      return ShortcutRecordingResult::pending();
    }
    // The mask is taken from the flags after the event. Pressing Shift gives 0x0200 and stays
    // pending. Releasing Shift with nothing else held, or pressing Caps Lock or Function (dropped
    // from the mask), gives 0 and is refused.
    if (isModifierKeyCode(keyCode) && mask == 0)
      return ShortcutRecordingResult::invalid(kTapKeysMessage);
    return ShortcutRecordingResult::pending();
  }
  const uint16_t held = *pendingModifierKeyCode;
  if (keyCode == held) {
    // The held key's own flag clearing is its release. While the same modifier on the other side
    // is still down, the flag stays set and this branch is not taken.
    if (!(modifierFlags & tapKeyFlag(held))) {
      const bool cancelled = pendingModifierCancelled;
      pendingModifierKeyCode.reset();
      pendingModifierCancelled = false;
      if (cancelled) return ShortcutRecordingResult::invalid(kSupportedShortcutMessage);
      return ShortcutRecordingResult::completed(
          {kLookupTriggerActionId, ShortcutBindingKind::modifierTap, held, 0});
    }
    // The key is still down, and another Carbon bit is set. This spoils the tap, but the verdict
    // still waits for the release.
    if (mask != pendingModifierCarbonFlag) pendingModifierCancelled = true;
    return ShortcutRecordingResult::pending();
  }
  // Any other modifier changing while the tap key is held spoils the tap, and its release is then
  // reported as invalid.
  pendingModifierCancelled = true;
  return ShortcutRecordingResult::pending();
}

ShortcutRecorder::ShortcutRecorder(EventMonitors& monitors, ResultHandler onResult)
    : monitors_(monitors), onResult_(std::move(onResult)) {}

ShortcutRecorder::~ShortcutRecorder() {
  stop();
}

bool ShortcutRecorder::start() {
  stop();
  QPointer<ShortcutRecorder> self(this);
  const uint64_t mask = eventMaskBit(kKeyDown) | eventMaskBit(kKeyUp) | eventMaskBit(kFlagsChanged);
  // The closure captures a QPointer, so an event that arrives after this recorder is gone returns
  // false without touching it.
  monitor_ = monitors_.addLocalMonitor(mask, [self](const InputEvent& event) {
    if (!self) return false;
    if (auto result = self->handleEvent(event.type, event.keyCode, event.modifierFlags)) {
      // The handler may end the recording and destroy this recorder: call a copy.
      ResultHandler onResult = self->onResult_;
      onResult(*result);
    }
    return true;  // every key event is consumed while recording
  });
  // A zero token means no monitor was installed.
  return monitor_ != 0;
}

void ShortcutRecorder::stop() {
  // Zero marks the absence of a monitor, so calling stop twice, or before start, leaves monitors_
  // alone.
  if (monitor_) {
    monitors_.removeMonitor(monitor_);
    monitor_ = 0;
  }
  pendingKeyUpResult_.reset();
}

std::optional<ShortcutRecordingResult> ShortcutRecorder::handleEvent(int type, uint16_t keyCode,
                                                                     uint64_t modifierFlags) {
  if (pendingKeyUpResult_) {
    // While a key-down result waits, every event is swallowed until that key comes up. Other keys'
    // events and new key downs never reach the session.
    if (type == kKeyUp && pendingKeyUpResult_->first == keyCode) {
      ShortcutRecordingResult result = std::move(pendingKeyUpResult_->second);
      pendingKeyUpResult_.reset();
      return result;
    }
    return std::nullopt;
  }
  ShortcutRecordingResult result;
  if (type == kFlagsChanged)
    result = session_.handleFlagsChanged(keyCode, modifierFlags);
  else if (type == kKeyDown)
    result = session_.handleKeyDown(keyCode, modifierFlags);
  else
    return std::nullopt;
  if (result.kind == ShortcutRecordingResult::Kind::pending) return std::nullopt;
  // Flags-changed results are delivered on the same event. Key-down results wait for that key's
  // release: Command-K completes only when K comes up.
  if (type == kFlagsChanged) return result;
  pendingKeyUpResult_ = std::make_pair(keyCode, std::move(result));
  return std::nullopt;
}

}  // namespace zendra::host
