// X11InputConnection: the platform's own X connection for global input: XInput2 raw key and
// button events on the root window, keyboard state from XKB, and grabbed keys.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/input_event.h"

// Xlib types, declared here so that Qt headers never meet Xlib's macros.
struct _XDisplay;
union _XEvent;

namespace zendra::platform::x11 {

// A key that is not on the US table gets this code, which no macOS key has.
inline constexpr uint16_t kUnknownKeyCode = 0xFFFF;

// Reads its connection on the main thread (a socket notifier, and a drain before the event
// loop sleeps, for events Xlib queued during a round trip). Lives for the rest of the process
// once opened.
class X11InputConnection : public QObject {
 public:
  // The process's connection, opened on first use; nullptr when no X display can be opened.
  static X11InputConnection* instance();

  _XDisplay* display() const { return display_; }
  unsigned long root() const { return root_; }
  // Whether the server offers XInput 2.2 raw events (global input works).
  bool hasRawInput() const { return xiOpcode_ >= 0; }
  // Whether `event` says the keyboard mapping changed (core or XKB notification).
  bool isKeyboardMappingChange(const _XEvent& event) const;

  // Session-wide key and button events, translated: flags changed for modifier keys (flags
  // after the change), key down and up for other keys, mouse down for buttons 1 (left), 3
  // (right), 2 and 8+ (other). Raw events carry no pointer position: x and y are 0. Events are
  // selected while at least one listener exists. Answers 0 without raw input.
  using RawListener = std::function<void(const InputEvent& event)>;
  int addRawListener(RawListener listener);
  void removeRawListener(int id);

  // Core events read from the connection (key presses of grabbed keys, keyboard mapping
  // changes), after the connection's own bookkeeping.
  using CoreListener = std::function<void(_XEvent& event)>;
  int addCoreListener(CoreListener listener);
  void removeCoreListener(int id);

  // The macOS key code of an X key code on the current keyboard (its unshifted keysym).
  uint16_t macKeyCode(unsigned int xKeyCode);
  // The AppKit flags of the modifier keys held now, as followed from the key events seen.
  uint64_t currentFlags() const;

  // Reads every event already received; call after requests that waited for a reply.
  void processPendingEvents();

 private:
  explicit X11InputConnection(_XDisplay* display);
  ~X11InputConnection() override;
  void selectRawEvents(bool on);
  void handleGeneric(_XEvent& event);
  void handleKey(unsigned int xKeyCode, bool press);
  void deliver(const InputEvent& event);

  _XDisplay* display_;
  unsigned long root_;  // the root window
  int xiOpcode_ = -1;   // the XInput extension's major opcode; -1 without XInput 2.2
  int xkbEventBase_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<int, RawListener> rawListeners_;
  std::map<int, CoreListener> coreListeners_;
  int nextId_ = 1;
  bool isDraining_ = false;
  // Keys held now (X key codes): a second release, or a press of a held key, is a repeat or a
  // duplicate and is not reported again.
  std::set<unsigned int> heldKeys_;
  std::set<uint16_t> heldModifiers_;  // macOS codes of the held modifier keys
  bool capsLocked_ = false;           // XKB's locked Caps Lock
  // Unshifted keysym -> macOS code per X key code; empty until first use and after a mapping
  // change.
  std::array<std::optional<uint16_t>, 256> keyCodeCache_{};
};

}  // namespace zendra::platform::x11
