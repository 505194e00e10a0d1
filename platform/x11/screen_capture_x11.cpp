// Screenshots from the X server over MIT-SHM, on a worker thread with its own connection.
#include "platform/x11/screen_capture_x11.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QDebug>
#include <QGuiApplication>
#include <QPromise>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/backend.h"
#include "platform/fake/screen_capture_fake.h"

namespace zendra::platform {

// Owns the worker's X connection and shared-memory segment. The xcb form of the MIT-SHM
// GetImage request is used rather than Xlib's: its errors come back as values on this
// connection instead of through Xlib's process-wide error handler, which other threads use.
class X11ScreenCapture::Worker {
 public:
  ~Worker() { close(); }

  Screenshot capture(const Rect& px) {
    std::lock_guard lock(mutex_);
    if (!connect()) return failure("Unable to connect to the X server");
    const xcb_screen_t* screen = screen_;
    // The root window cannot be read outside its own bounds. Its size is asked for anew: the
    // connection's setup keeps the size of connect time, and screens come and go (RandR).
    int rootWidth = screen->width_in_pixels;
    int rootHeight = screen->height_in_pixels;
    if (auto* root = xcb_get_geometry_reply(connection_,
                                            xcb_get_geometry(connection_, screen->root), nullptr)) {
      rootWidth = root->width;
      rootHeight = root->height;
      free(root);
    }
    const int x = std::max(0, int(std::floor(px.x)));
    const int y = std::max(0, int(std::floor(px.y)));
    const int right = std::min(rootWidth, int(std::ceil(px.maxX())));
    const int bottom = std::min(rootHeight, int(std::ceil(px.maxY())));
    if (right <= x || bottom <= y) return failure("The capture rectangle lies outside the screen");
    const int w = right - x;
    const int h = bottom - y;
    if (bitsPerPixel_ != 32) return failure("Unsupported screen pixel format");

    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (shmAvailable_ && ensureSegment(bytes)) {
      xcb_generic_error_t* error = nullptr;
      auto* reply = xcb_shm_get_image_reply(
          connection_,
          xcb_shm_get_image(connection_, screen->root, int16_t(x), int16_t(y), uint16_t(w),
                            uint16_t(h), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
          &error);
      if (reply) {
        free(reply);
        return Screenshot{toImage(static_cast<const uint8_t*>(shmAddress_), w, h), std::nullopt};
      }
      free(error);
      // A segment the server can no longer use is dropped; the plain request still works.
      releaseSegment();
    }
    xcb_generic_error_t* error = nullptr;
    auto* reply =
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                          int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), ~0u),
                            &error);
    if (!reply) {
      free(error);
      return failure("The X server refused to read the screen");
    }
    QImage image = toImage(xcb_get_image_data(reply), w, h);
    free(reply);
    return Screenshot{std::move(image), std::nullopt};
  }

 private:
  static Screenshot failure(const char* message) {
    return Screenshot{std::nullopt, std::string(message)};
  }

  bool connect() {
    if (connection_) {
      if (!xcb_connection_has_error(connection_)) return true;
      close();
    }
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
      close();
      return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
      close();
      return false;
    }
    screen_ = it.data;
    bitsPerPixel_ = 0;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
      if (f.data->depth == screen_->root_depth) bitsPerPixel_ = f.data->bits_per_pixel;
    const auto* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    shmAvailable_ = shm && shm->present;
    return true;
  }

  // Keeps one segment, grown when a capture does not fit.
  bool ensureSegment(size_t bytes) {
    if (segment_ && capacity_ >= bytes) return true;
    releaseSegment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(connection_);
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, seg, uint32_t(id), 0));
    // Once the server holds it, the segment is marked for removal so that it cannot outlive
    // the process even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
      free(error);
      shmdt(address);
      return false;
    }
    segment_ = seg;
    shmAddress_ = address;
    capacity_ = bytes;
    return true;
  }

  void releaseSegment() {
    if (!segment_) return;
    if (connection_) {
      xcb_shm_detach(connection_, segment_);
      xcb_flush(connection_);
    }
    shmdt(shmAddress_);
    segment_ = 0;
    shmAddress_ = nullptr;
    capacity_ = 0;
  }

  void close() {
    releaseSegment();
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
    screen_ = nullptr;
  }

  // 32-bit Z-pixmap rows (x, R, G, B words in the server's byte order, which is the client's
  // on every X server in use) copied into an image of our own: the segment is reused.
  static QImage toImage(const uint8_t* data, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    const size_t rowBytes = size_t(w) * 4;
    for (int row = 0; row < h; ++row)
      std::memcpy(image.scanLine(row), data + rowBytes * size_t(row), rowBytes);
    return image;
  }

  std::mutex mutex_;
  xcb_connection_t* connection_ = nullptr;
  const xcb_screen_t* screen_ = nullptr;  // owned by connection_'s setup
  int bitsPerPixel_ = 0;
  bool shmAvailable_ = false;
  xcb_shm_seg_t segment_ = 0;  // 0: none attached
  void* shmAddress_ = nullptr;
  size_t capacity_ = 0;  // bytes of the attached segment
};

X11ScreenCapture::X11ScreenCapture() : worker_(std::make_shared<Worker>()) {
  // One thread, kept for the life of the service: the connection and segment stay with it.
  pool_.setMaxThreadCount(1);
  pool_.setExpiryTimeout(-1);
}

X11ScreenCapture::~X11ScreenCapture() {
  pool_.waitForDone();
}

bool X11ScreenCapture::preflightAccess() {
  if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")) return false;
  return !qEnvironmentVariableIsEmpty("DISPLAY");
}

bool X11ScreenCapture::requestAccess() {
  qInfo().noquote() << "Zendra screen capture: this session offers no X11 screen to capture; "
                       "run Zendra in an X11 session to look up words on screen";
  return false;
}

Rect X11ScreenCapture::rootPixelRect(const Rect& r) {
  // Display space is the desktop's logical coordinates moved to the primary's top-left. Qt
  // keeps each screen's top-left in device pixels and scales sizes by its pixel ratio.
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return r;
  const QPoint origin = primary->geometry().topLeft();
  const QPointF centre(origin.x() + r.midX(), origin.y() + r.midY());
  QScreen* screen = QGuiApplication::screenAt(centre.toPoint());
  if (!screen) screen = primary;
  const QPointF screenOrigin = screen->geometry().topLeft();
  const double ratio = screen->devicePixelRatio();
  const double left = screenOrigin.x() + (origin.x() + r.x - screenOrigin.x()) * ratio;
  const double top = screenOrigin.y() + (origin.y() + r.y - screenOrigin.y()) * ratio;
  return Rect{left, top, r.width * ratio, r.height * ratio};
}

QFuture<Screenshot> X11ScreenCapture::captureImage(Rect rectInDisplaySpace) {
  auto promise = std::make_shared<QPromise<Screenshot>>();
  promise->start();
  QFuture<Screenshot> future = promise->future();
  const Rect px = rootPixelRect(rectInDisplaySpace);
  pool_.start([promise, px, worker = worker_] {
    promise->addResult(worker->capture(px));
    promise->finish();
  });
  return future;
}

std::unique_ptr<ScreenCapture> createScreenCapture() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeScreenCapture>();
  return std::make_unique<X11ScreenCapture>();
}

}  // namespace zendra::platform
