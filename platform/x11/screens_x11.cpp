// Screens on QScreen: frames, visible frames and the pointer in global coordinates.
#include "platform/x11/screens_x11.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "platform/backend.h"
#include "platform/fake/screens_fake.h"

namespace zendra::platform {
namespace {

// Copies Qt's integer desktop geometry into a Rect of doubles with no pixel-ratio scaling.
Rect toRect(const QRect& r) {
  return Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

// Qt lists screens in its own order; the primary display must come first.
QList<QScreen*> orderedScreens() {
  QList<QScreen*> all = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  // removeOne fails when Qt's list lacks the primary, and then the order stays as Qt gave it. With
  // no primary at all, nothing is moved.
  if (primary && all.removeOne(primary)) all.prepend(primary);
  return all;
}

}  // namespace

PrimaryDisplay X11Screens::primaryDisplay() const {
  QScreen* primary = QGuiApplication::primaryScreen();
  // With no screen, this answers a default-constructed PrimaryDisplay.
  if (!primary) return {};
  const QRect g = primary->geometry();
  return PrimaryDisplay{double(g.x()), double(g.y()), double(g.height())};
}

std::vector<ScreenInfo> X11Screens::screens() const {
  std::vector<ScreenInfo> result;
  const PrimaryDisplay primary = primaryDisplay();
  // The display id is the position in the ordered list. The primary is 0, and the others may
  // renumber when a screen is plugged in or removed.
  uint32_t index = 0;
  for (QScreen* screen : orderedScreens()) {
    const Rect desktop = toRect(screen->geometry());
    ScreenInfo info;
    info.frame = desktopToGlobal(desktop, primary);
    info.visibleFrame = desktopToGlobal(toRect(screen->availableGeometry()), primary);
    info.localizedName =
        (screen->model().isEmpty() ? screen->name() : screen->model()).toStdString();
    info.displayId = index++;
    info.scale = screen->devicePixelRatio();
    // A screen with empty geometry keeps displayBounds unset, but its frame is still filled.
    if (!desktop.isEmpty()) info.displayBounds = desktopToDisplaySpace(desktop, primary);
    result.push_back(std::move(info));
  }
  return result;
}

Point X11Screens::mouseLocation() const {
  const QPoint p = QCursor::pos();
  return desktopToGlobal(Point{double(p.x()), double(p.y())}, primaryDisplay());
}

std::unique_ptr<Screens> createScreens() {
  if (selectBackend() == Backend::Fake) {
    auto fake = std::make_unique<FakeScreens>();
    // The fake backend has one 1440x900 screen whose visible frame loses 25 points in height.
    fake->setScreens({FakeScreens::make({0, 0, 1440, 900}, {0, 0, 1440, 875}, 900)});
    return fake;
  }
  return std::make_unique<X11Screens>();
}

}  // namespace zendra::platform
