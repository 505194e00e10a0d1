// ShortcutRecordingSession and ShortcutRecorder: turning the user's next key action inside the
// application into a new binding, a cancel or a reset.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "host/trigger/shortcut_binding.h"
#include "platform/event_monitors.h"

namespace zendra::host {

// The outcome of one key event during a recording.
struct ShortcutRecordingResult {
  enum class Kind {
    completed,     // `binding` was recorded
    invalid,       // the keys make no usable binding; `message` says why
    pending,       // nothing decided yet
    cancelled,     // Escape
    resetDefault,  // Delete or Forward Delete
  };
  Kind kind = Kind::pending;
  std::optional<ShortcutBinding> binding;
  std::string message;

  static ShortcutRecordingResult completed(ShortcutBinding b) { return {Kind::completed, b, {}}; }
  static ShortcutRecordingResult invalid(std::string m) { return {Kind::invalid, {}, m}; }
  static ShortcutRecordingResult pending() { return {Kind::pending, {}, {}}; }
  static ShortcutRecordingResult cancelled() { return {Kind::cancelled, {}, {}}; }
  static ShortcutRecordingResult resetDefault() { return {Kind::resetDefault, {}, {}}; }
  bool operator==(const ShortcutRecordingResult&) const = default;
};

// The `invalid` messages.
inline constexpr const char* kConflictsWithSystemMessage =
    "Use a shortcut that does not conflict with macOS commands.";
inline constexpr const char* kModifierTapOrComboMessage = "Use a modifier tap or a modifier + key.";
inline constexpr const char* kTapKeysMessage =
    "Use Left/Right Option or Control, or a modifier + key.";
inline constexpr const char* kSupportedShortcutMessage = "Use a supported shortcut.";

// Follows a modifier key held alone, and judges key downs.
struct ShortcutRecordingSession {
  // A key down: Delete/Forward Delete alone reset, Escape alone cancels, Command-Q/W are
  // refused, a valid combination completes, anything else is invalid.
  ShortcutRecordingResult handleKeyDown(uint16_t keyCode, uint64_t modifierFlags);
  // A modifier key went down or up (`modifierFlags` are the flags after the event).
  ShortcutRecordingResult handleFlagsChanged(uint16_t keyCode, uint64_t modifierFlags);

  // Shift, Command, Option, Control (both sides), Function and Caps Lock.
  static bool isModifierKeyCode(uint16_t keyCode);

  std::optional<uint16_t> pendingModifierKeyCode;  // the tap key that went down alone
  uint32_t pendingModifierCarbonFlag = 0;          // its Carbon bit
  bool pendingModifierCancelled = false;           // something else happened while held
};

// Consumes every key event of the application while recording (key equivalents included) and
// reports one decisive result. A key-down result is held back until that key comes up, so the
// key's release does not reach the application after the recording ended.
class ShortcutRecorder : public QObject {
 public:
  using ResultHandler = std::function<void(const ShortcutRecordingResult&)>;

  // `monitors` must outlive the recorder.
  ShortcutRecorder(platform::EventMonitors& monitors, ResultHandler onResult);
  ~ShortcutRecorder() override;

  // Installs the local key monitor (stopping a previous one); answers whether it was installed.
  bool start();
  // Removes the monitor and drops a held key-down result; the session stays.
  void stop();

  // Routes one event; answers a result when one is decided and due now.
  std::optional<ShortcutRecordingResult> handleEvent(int type, uint16_t keyCode,
                                                     uint64_t modifierFlags);

  const ShortcutRecordingSession& session() const { return session_; }

 private:
  platform::EventMonitors& monitors_;
  ResultHandler onResult_;
  platform::MonitorToken monitor_ = 0;
  ShortcutRecordingSession session_;
  // A key-down result and the key whose release delivers it.
  std::optional<std::pair<uint16_t, ShortcutRecordingResult>> pendingKeyUpResult_;
};

}  // namespace zendra::host
