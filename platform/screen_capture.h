// ScreenCapture: screenshots of a display-space rectangle, and the screen-recording permission.
#pragma once

#include <QCoroFuture>
#include <QFuture>
#include <QImage>
#include <memory>
#include <optional>
#include <string>

#include "platform/geometry.h"

namespace zendra::platform {

// What a screenshot call hands back: an image, an error, or (rarely) neither.
struct Screenshot {
  std::optional<QImage> image;       // the pixels; their size is the service's choice
  std::optional<std::string> error;  // the service's localized error description
};

// Serves the screenshot service and its permission calls; on X11 the pixels come from
// XShmGetImage on a worker thread with its own connection to the X server.
class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;

  // Whether this process may record the screen now, without asking (no prompt).
  virtual bool preflightAccess() = 0;
  // Asks for the permission (may show a prompt); true when the request could be made.
  virtual bool requestAccess() = 0;

  // Captures `rectInDisplaySpace` (points, origin top-left of the primary display). The work
  // runs off the main thread; the future finishes on it and is watched (or co_awaited) from
  // the main thread. Every call gets its own result, concurrent calls included.
  //
  //   Screenshot shot = co_await capture.captureImage(geometry.captureRectInScreenCapture);
  virtual QFuture<Screenshot> captureImage(Rect rectInDisplaySpace) = 0;
};

// The desktop's screenshot service, or the scripted fake for Backend::Fake.
std::unique_ptr<ScreenCapture> createScreenCapture();

}  // namespace zendra::platform
