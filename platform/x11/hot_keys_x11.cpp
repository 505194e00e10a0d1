// Hot keys on the desktop: checked passive key grabs on the root window.
#include "platform/x11/hot_keys_x11.h"

#include <iostream>

#include "platform/backend.h"
#include "platform/fake/hot_keys_fake.h"
#include "platform/x11/key_translation_x11.h"
#include "platform/x11/x11_input_connection.h"

// Xlib last: its macros would break Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace zendra::platform {

using x11::X11InputConnection;

namespace {

// The lock variants of a grab: none, Caps Lock, Num Lock (Mod2), both.
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
constexpr unsigned int kLockBits = LockMask | Mod2Mask;

// Xlib reports request errors to a process-wide handler; grabs install this one for the
// duration of their XSync only (main thread), and put the previous handler back.
int lastGrabError = 0;
int recordGrabError(Display*, XErrorEvent* error) {
  if (!lastGrabError) lastGrabError = error->error_code;
  return 0;
}

}  // namespace

X11HotKeys::X11HotKeys() {
  if (X11InputConnection* connection = X11InputConnection::instance())
    coreListener_ = connection->addCoreListener([this](XEvent& event) { handleCoreEvent(&event); });
}

X11HotKeys::~X11HotKeys() {
  for (const auto& [ref, r] : registrations_) ungrab(r.xKeyCode, r.xModifiers);
  if (X11InputConnection* connection = X11InputConnection::instance()) {
    connection->removeCoreListener(coreListener_);
    XFlush(connection->display());
  }
}

HotKeyHandlerRef X11HotKeys::installHandler(PressedHandler handler) {
  handlers_[next_] = std::move(handler);
  return next_++;
}

void X11HotKeys::removeHandler(HotKeyHandlerRef handler) {
  handlers_.erase(handler);
}

int32_t X11HotKeys::grab(unsigned int xKeyCode, unsigned int xModifiers) {
  X11InputConnection* connection = X11InputConnection::instance();
  Display* display = connection->display();
  XSync(display, False);
  lastGrabError = 0;
  XErrorHandler previous = XSetErrorHandler(recordGrabError);
  for (unsigned int variant : kLockVariants)
    XGrabKey(display, static_cast<int>(xKeyCode), xModifiers | variant, connection->root(), True,
             GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  const int error = lastGrabError;
  XSetErrorHandler(previous);
  // Events read during the sync are delivered on the next turn of the loop.
  if (error) ungrab(xKeyCode, xModifiers);  // all or nothing
  return error;
}

void X11HotKeys::ungrab(unsigned int xKeyCode, unsigned int xModifiers) {
  X11InputConnection* connection = X11InputConnection::instance();
  if (!connection || !xKeyCode) return;
  Display* display = connection->display();
  // Ungrabbing a variant another client holds is not an error; the ones we hold go.
  for (unsigned int variant : kLockVariants)
    XUngrabKey(display, static_cast<int>(xKeyCode), xModifiers | variant, connection->root());
  XFlush(display);
}

Result<HotKeyRef, int32_t> X11HotKeys::registerHotKey(uint16_t keyCode, uint32_t carbonModifiers,
                                                      HotKeyId id) {
  X11InputConnection* connection = X11InputConnection::instance();
  const unsigned int xModifiers = x11::xModifiersFromCarbon(carbonModifiers);
  const auto keysym = x11::keysymFromMacKeyCode(keyCode);
  if (!connection || !keysym || xModifiers == 0) return makeError(kHotKeyInvalidErr);
  const unsigned int xKeyCode = XKeysymToKeycode(connection->display(), *keysym);
  if (!xKeyCode) return makeError(kHotKeyInvalidErr);
  // The X server lets a client grab the same key twice (the second replaces the first), so a
  // combination this process already holds is refused here, as another client's would be.
  for (const auto& [ref, r] : registrations_)
    if (r.xKeyCode == xKeyCode && r.xModifiers == xModifiers) return makeError(int32_t{BadAccess});
  if (const int32_t error = grab(xKeyCode, xModifiers)) return makeError(error);
  registrations_[next_] = Registration{keyCode, xModifiers, xKeyCode, id};
  return HotKeyRef{next_++};
}

void X11HotKeys::unregisterHotKey(HotKeyRef ref) {
  auto it = registrations_.find(ref);
  if (it == registrations_.end()) return;
  ungrab(it->second.xKeyCode, it->second.xModifiers);
  registrations_.erase(it);
}

void X11HotKeys::regrabAll() {
  X11InputConnection* connection = X11InputConnection::instance();
  for (auto& [ref, r] : registrations_) {
    ungrab(r.xKeyCode, r.xModifiers);
    const auto keysym = x11::keysymFromMacKeyCode(r.keyCode);
    r.xKeyCode = keysym ? XKeysymToKeycode(connection->display(), *keysym) : 0;
    r.isDown = false;
    if (r.xKeyCode && grab(r.xKeyCode, r.xModifiers) != 0) {
      std::cerr << "Zendra hot key lost after a keyboard change" << std::endl;
      r.xKeyCode = 0;  // nothing grabbed; kept so that unregistering stays harmless
    }
  }
}

void X11HotKeys::handleCoreEvent(void* raw) {
  XEvent& event = *static_cast<XEvent*>(raw);
  if (X11InputConnection::instance()->isKeyboardMappingChange(event)) {
    regrabAll();
    return;
  }
  if (event.type != KeyPress && event.type != KeyRelease) return;
  const unsigned int modifiers = event.xkey.state & ~kLockBits;
  for (auto& [ref, r] : registrations_) {
    if (r.xKeyCode != event.xkey.keycode) continue;
    if (event.type == KeyRelease) {
      r.isDown = false;
      continue;
    }
    if (r.xModifiers != modifiers || r.isDown) continue;
    r.isDown = true;
    const HotKeyId id = r.id;
    std::vector<PressedHandler> handlers;
    for (const auto& [h, handler] : handlers_) handlers.push_back(handler);
    for (auto& handler : handlers) handler(id);
    return;
  }
}

std::unique_ptr<HotKeys> createHotKeys() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeHotKeys>();
  return std::make_unique<X11HotKeys>();
}

}  // namespace zendra::platform
