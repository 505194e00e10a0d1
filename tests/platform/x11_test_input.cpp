// Test helpers for global input under Xvfb.
#include "tests/platform/x11_test_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zendra::testing {

// Opens its own display connection; if that fails display_ stays null, no window is made, and
// isOpen() reports false.
OtherClient::OtherClient() {
  Display* d = XOpenDisplay(nullptr);
  display_ = d;
  if (!d) return;
  // A 300x200 window at 1200,600, selected for key and button events, then raised.
  window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 1200, 600, 300, 200, 0, 0, 0xFFFFFF);
  XSelectInput(d, window_, KeyPressMask | KeyReleaseMask | ButtonPressMask);
  XMapRaised(d, window_);
  // XSync waits until the server has handled every request, so the window is mapped before the
  // constructor returns.
  XSync(d, False);
}

OtherClient::~OtherClient() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void OtherClient::focus() {
  auto* d = static_cast<Display*>(display_);
  XSetInputFocus(d, window_, RevertToPointerRoot, CurrentTime);
  XSync(d, False);
}

void OtherClient::grabKey(unsigned long keysym, unsigned int mods) {
  auto* d = static_cast<Display*>(display_);
  const KeyCode code = XKeysymToKeycode(d, keysym);
  // X matches modifiers exactly, so the grab is repeated with LockMask and Mod2Mask added; without
  // these variants a press made while either lock is on would not be grabbed.
  for (unsigned int lock :
       {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
    XGrabKey(d, code, mods | lock, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync);
  XSync(d, False);
}

void OtherClient::fakeKey(unsigned long keysym, bool press) {
  auto* d = static_cast<Display*>(display_);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), press ? True : False, CurrentTime);
  XSync(d, False);
}

}  // namespace zendra::testing
