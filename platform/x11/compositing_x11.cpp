// Compositing on X11: a compositing manager owns the _NET_WM_CM_S<screen> selection (EWMH).
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/compositing.h"
#include "platform/fake/compositing_fake.h"

namespace zendra::platform {
namespace {

class X11Compositing : public Compositing {
 public:
  bool isCompositingManagerRunning() const override {
    // Qt's own connection: no second connection for one round trip. Without an X11 platform
    // (offscreen, Wayland) there is no selection to ask, and no compositing is assumed.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    // Desktops run one X screen (screen 0) with all monitors on it (RandR).
    const std::string name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE) return false;  // never interned: nobody ever owned it
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool running = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return running;
  }
};

}  // namespace

std::unique_ptr<Compositing> createCompositing() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeCompositing>(true);
  return std::make_unique<X11Compositing>();
}

}  // namespace zendra::platform
