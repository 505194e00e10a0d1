// Local and global event monitors on the desktop.
#include "platform/x11/event_monitors_x11.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <vector>

#include "platform/backend.h"
#include "platform/coordinates.h"
#include "platform/fake/event_monitors_fake.h"
#include "platform/x11/key_translation_x11.h"
#include "platform/x11/x11_input_connection.h"

namespace zendra::platform {

using x11::X11InputConnection;

namespace {

// A desktop point (Qt, top-left origin) in global coordinates.
Point toGlobal(QPoint desktop) {
  PrimaryDisplay primary;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect g = screen->geometry();
    primary = PrimaryDisplay{double(g.left()), double(g.top()), double(g.height())};
  }
  return desktopToGlobal(Point{double(desktop.x()), double(desktop.y())}, primary);
}

// Whether an event of another application's kind would go to one of our windows: keys go to
// the window with the keyboard focus, buttons to the window under the pointer.
bool goesToThisApplication(const InputEvent& event) {
  if (event.type == kKeyDown || event.type == kKeyUp || event.type == kFlagsChanged)
    return QGuiApplication::focusWindow() != nullptr;
  const QPoint pointer = QCursor::pos();
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible() && window->geometry().contains(pointer)) return true;
  return false;
}

int mouseDownType(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return kLeftMouseDown;
  if (button == Qt::RightButton) return kRightMouseDown;
  return kOtherMouseDown;
}

}  // namespace

X11EventMonitors::X11EventMonitors() = default;

X11EventMonitors::~X11EventMonitors() {
  for (const auto& [token, g] : globals_)
    if (auto* connection = X11InputConnection::instance())
      connection->removeRawListener(g.listener);
  if (filterInstalled_ && qApp) qApp->removeEventFilter(this);
}

MonitorToken X11EventMonitors::addLocalMonitor(uint64_t eventMask, LocalHandler handler) {
  if (!qApp) return 0;
  if (!filterInstalled_) {
    qApp->installEventFilter(this);
    filterInstalled_ = true;
  }
  locals_[next_] = Local{eventMask, std::move(handler)};
  return next_++;
}

MonitorToken X11EventMonitors::addGlobalMonitor(uint64_t eventMask, GlobalHandler handler) {
  X11InputConnection* connection = X11InputConnection::instance();
  if (!connection) return 0;
  const int listener =
      connection->addRawListener([eventMask, handler = std::move(handler)](const InputEvent& raw) {
        if (!(eventMask & eventMaskBit(raw.type)) || goesToThisApplication(raw)) return;
        InputEvent event = raw;
        if (event.type != kKeyDown && event.type != kKeyUp && event.type != kFlagsChanged) {
          const Point p = toGlobal(QCursor::pos());
          event.x = p.x;
          event.y = p.y;
        }
        handler(event);
      });
  if (!listener) return 0;
  globals_[next_] = Global{listener};
  return next_++;
}

void X11EventMonitors::removeMonitor(MonitorToken token) {
  locals_.erase(token);
  auto it = globals_.find(token);
  if (it == globals_.end()) return;
  if (auto* connection = X11InputConnection::instance())
    connection->removeRawListener(it->second.listener);
  globals_.erase(it);
}

bool X11EventMonitors::translate(QEvent* event, InputEvent& out) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool press = event->type() != QEvent::KeyRelease;
      auto* connection = X11InputConnection::instance();
      uint16_t code = x11::kUnknownKeyCode;
      if (connection && key->nativeScanCode())
        code = connection->macKeyCode(key->nativeScanCode());
      else if (auto fromSym = x11::macKeyCodeFromKeysym(key->nativeVirtualKey()))
        code = *fromSym;
      // X reports the modifiers held before the event; AppKit the ones after it.
      uint64_t flags = x11::modifierFlagsFromXState(key->nativeModifiers());
      const uint64_t own = x11::modifierFlagOfKeyCode(code);
      out = InputEvent{};
      out.keyCode = code;
      if (own == kCapsLockFlag) {
        if (!press) return false;  // Caps Lock reports its press only
        flags ^= kCapsLockFlag;
        out.type = kFlagsChanged;
      } else if (own) {
        // Keys released while no monitor watched, or while another window had the keyboard,
        // were never seen to come up: the server's state says whether any key of this flag
        // was down before this event.
        if (!(flags & own))
          std::erase_if(heldModifiers_,
                        [own](uint16_t held) { return x11::modifierFlagOfKeyCode(held) == own; });
        if (press)
          heldModifiers_.insert(code);
        else
          heldModifiers_.erase(code);
        flags &= ~own;
        for (uint16_t held : heldModifiers_)
          if (x11::modifierFlagOfKeyCode(held) == own) flags |= own;
        if (press) flags |= own;
        out.type = kFlagsChanged;
      } else {
        out.type = press ? kKeyDown : kKeyUp;
        out.isRepeat = key->isAutoRepeat();
        out.characters = key->text().toStdString();
      }
      out.modifierFlags = flags;
      if (auto sym = x11::keysymFromMacKeyCode(code); sym && *sym < 0x80)
        out.charactersIgnoringModifiers = std::string(1, char(*sym));
      else
        out.charactersIgnoringModifiers = out.characters;
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      out = InputEvent{};
      if (event->type() == QEvent::MouseButtonPress) {
        out.type = mouseDownType(mouse->button());
      } else if (event->type() == QEvent::MouseButtonRelease) {
        out.type = mouseDownType(mouse->button()) + 1;  // each up follows its down
      } else if (mouse->buttons() & Qt::LeftButton) {
        out.type = kLeftMouseDragged;
      } else if (mouse->buttons() & Qt::RightButton) {
        out.type = kRightMouseDragged;
      } else if (mouse->buttons() != Qt::NoButton) {
        out.type = kOtherMouseDragged;
      } else {
        out.type = kMouseMoved;
      }
      out.modifierFlags = 0;
      const Qt::KeyboardModifiers m = mouse->modifiers();
      if (m & Qt::ShiftModifier) out.modifierFlags |= kShiftFlag;
      if (m & Qt::ControlModifier) out.modifierFlags |= kControlFlag;
      if (m & Qt::AltModifier) out.modifierFlags |= kOptionFlag;
      if (m & Qt::MetaModifier) out.modifierFlags |= kCommandFlag;
      const Point p = toGlobal(mouse->globalPosition().toPoint());
      out.x = p.x;
      out.y = p.y;
      return true;
    }
    default: return false;
  }
}

bool X11EventMonitors::eventFilter(QObject* watched, QEvent* event) {
  if (locals_.empty()) return false;
  const QEvent::Type type = event->type();
  const bool isKey =
      type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
  // Qt hands a mouse event to the window first, then to its widgets: watch it once, at the
  // window, where consuming it keeps it from every widget.
  if (!isKey && !watched->isWindowType()) return false;
  std::optional<KeyIdentity> identity;
  if (isKey) {
    // A key press is offered as a shortcut override first (menu shortcuts fire there and the
    // press never follows), then as a press to the window, then to each widget up the chain:
    // the monitors see it once, at the first sight, and later sights get the same answer.
    auto* key = static_cast<QKeyEvent*>(event);
    identity = KeyIdentity{type != QEvent::KeyRelease, key->nativeScanCode(), key->key(),
                           key->timestamp()};
    if (lastKey_ && lastKey_->first == *identity) {
      if (lastKey_->second && type == QEvent::ShortcutOverride) event->accept();
      return lastKey_->second;
    }
  }
  InputEvent input;
  if (!translate(event, input)) return false;
  std::vector<MonitorToken> tokens;
  for (const auto& [token, local] : locals_)
    if (local.mask & eventMaskBit(input.type)) tokens.push_back(token);
  QPointer<X11EventMonitors> self(this);
  bool consumed = false;
  for (MonitorToken token : tokens) {
    if (!self) return true;
    auto it = locals_.find(token);
    if (it == locals_.end()) continue;
    LocalHandler handler = it->second.handler;
    if (handler(input)) {
      consumed = true;
      break;
    }
  }
  if (!self) return consumed;
  if (identity) lastKey_ = std::make_pair(*identity, consumed);
  // An accepted override stops the shortcut; the press then comes and is consumed too.
  if (consumed && type == QEvent::ShortcutOverride) event->accept();
  return consumed;
}

std::unique_ptr<EventMonitors> createEventMonitors() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeEventMonitors>();
  return std::make_unique<X11EventMonitors>();
}

}  // namespace zendra::platform
