// Screenshots from the X server over MIT-SHM, on a worker thread with its own connection.
#pragma once

#include <QThreadPool>
#include <memory>

#include "platform/screen_capture.h"

namespace zendra::platform {

// ScreenCaptureKit's place: ShmGetImage of the root window into a shared-memory segment that
// is kept and reused while captures fit in it. The connection and the segment belong to one
// worker thread; results come back to the main thread through the returned future.
class X11ScreenCapture : public ScreenCapture {
 public:
  X11ScreenCapture();
  // Waits for a capture in progress, then closes the connection and frees the segment.
  ~X11ScreenCapture() override;

  // Granted on an X11 session; denied where the session has no X screen to read (no DISPLAY,
  // or a Wayland session whose X server cannot see other clients' windows).
  bool preflightAccess() override;
  // No prompt exists here: logs one line saying why capture is impossible and answers false.
  bool requestAccess() override;
  QFuture<Screenshot> captureImage(Rect rectInDisplaySpace) override;

  // The rectangle in X root-window pixels for a display-space rectangle (points), through the
  // screen that holds its centre. Main thread (reads the screen list).
  static Rect rootPixelRect(const Rect& rectInDisplaySpace);

 private:
  class Worker;
  std::shared_ptr<Worker> worker_;  // used only on pool_'s single thread
  QThreadPool pool_;
};

}  // namespace zendra::platform
