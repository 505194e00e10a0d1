// Active-space notification from the X server.
#include "platform/x11/workspace_x11.h"

#include <xcb/xcb.h>

#include <QDebug>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/fake/workspace_fake.h"

namespace zendra::platform {

X11Workspace::X11Workspace() = default;

X11Workspace::~X11Workspace() {
  notifier_.reset();
  if (connection_) xcb_disconnect(connection_);
}

WorkspaceObserverToken X11Workspace::addActiveSpaceObserver(std::function<void()> handler) {
  if (!connection_ && !connect()) {
    qInfo().noquote() << "Zendra workspace: no X server, desktop switches are not observed";
    return 0;
  }
  observers_[next_] = std::move(handler);
  return next_++;
}

void X11Workspace::removeObserver(WorkspaceObserverToken token) {
  observers_.erase(token);
}

bool X11Workspace::connect() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return false;
  }
  connection_ = c;
  root_ = it.data->root;
  const char* name = "_NET_CURRENT_DESKTOP";
  auto* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
  currentDesktopAtom_ = atom ? atom->atom : 0;
  free(atom);
  // Each client has its own event mask on a window, so this does not disturb anyone else's.
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
  lastDesktop_ = currentDesktop();
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
  xcb_flush(c);
  return true;
}

std::optional<uint32_t> X11Workspace::currentDesktop() {
  auto* reply = xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, root_, currentDesktopAtom_, XCB_ATOM_CARDINAL, 0, 1),
      nullptr);
  std::optional<uint32_t> value;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
    value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
  free(reply);
  return value;
}

void X11Workspace::readEvents() {
  if (xcb_connection_has_error(connection_)) {
    // The X server went away; stop watching a dead socket.
    notifier_->setEnabled(false);
    return;
  }
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    bool switched = false;
    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (p->window == root_ && p->atom == currentDesktopAtom_) {
        // Window managers rewrite the property without switching; only a new number counts.
        const std::optional<uint32_t> now = currentDesktop();
        switched = now != lastDesktop_;
        lastDesktop_ = now;
      }
    }
    free(event);
    if (!switched) continue;
    auto copy = observers_;  // an observer may remove itself or others
    for (auto& [token, handler] : copy)
      if (observers_.count(token)) handler();
  }
}

std::unique_ptr<Workspace> createWorkspace() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeWorkspace>();
  return std::make_unique<X11Workspace>();
}

}  // namespace zendra::platform
