// Capture from a real X server: a band around the pointer over a window of known pixels, with
// the card's panel hidden first, encoded into the capture map.
#include "platform/x11/screen_capture_x11.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include "host/capture/capture_encoding.h"
#include "tests/support/coro.h"

namespace zendra::platform {
namespace {

using host::capture::CaptureGeometry;
using zendra::testing::spin;
using zendra::testing::waitUntil;

// Each pixel's colour encodes its desktop position, so any pixel of a capture tells where on
// the screen it came from.
QRgb colourAt(int x, int y) {
  return qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8));
}

class PatternWindow : public QWidget {
 public:
  explicit PatternWindow(QSize size) : image_(size, QImage::Format_RGB32) {
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image_.setPixel(x, y, colourAt(x, y));
    setWindowFlags(Qt::FramelessWindowHint);
    setGeometry(0, 0, size.width(), size.height());
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

 private:
  QImage image_;
};

// The card's panel stand-in: a solid magenta tool window that never takes focus.
class Panel : public QWidget {
 public:
  Panel() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 0, 255));
    setPalette(p);
    setAutoFillBackground(true);
  }
};

int magentaPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(255, 0, 255);
  return n;
}

class ScreenCaptureX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
    screenSize_ = QGuiApplication::primaryScreen()->geometry().size();
    pattern_ = std::make_unique<PatternWindow>(screenSize_);
    pattern_->show();
    ASSERT_TRUE(waitUntil([&] { return pattern_->isVisible(); }));
    spin(std::chrono::milliseconds(300));  // mapped and painted
  }

  // The primary display as the screen list describes it (global and display space).
  ScreenInfo primary() const {
    ScreenInfo s;
    s.frame = Rect{0, 0, double(screenSize_.width()), double(screenSize_.height())};
    s.visibleFrame = s.frame;
    s.localizedName = "Xvfb";
    s.displayBounds = s.frame;
    return s;
  }

  // Moves the real pointer and answers it in global coordinates (y up).
  Point movePointer(int x, int y) {
    EXPECT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(x), QString::number(y)}),
              0);
    spin(std::chrono::milliseconds(50));
    const QPoint desktop = QCursor::pos();
    return Point{double(desktop.x()), double(screenSize_.height() - desktop.y())};
  }

  Screenshot capture(X11ScreenCapture& service, const Rect& rect) {
    QFuture<Screenshot> future = service.captureImage(rect);
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
    return future.result();
  }

  QSize screenSize_;
  std::unique_ptr<PatternWindow> pattern_;
};

TEST_F(ScreenCaptureX11, BandAroundPointerWithoutThePanel) {
  X11ScreenCapture service;
  EXPECT_TRUE(service.preflightAccess());

  const Point pointer = movePointer(960, 540);
  ASSERT_EQ(pointer, (Point{960, double(screenSize_.height() - 540)}));

  Panel panel;
  panel.setGeometry(760, 560, 404, 100);  // below the pointer, inside the band
  panel.show();
  spin(std::chrono::milliseconds(200));
  const auto g = host::capture::captureGeometry({primary()}, pointer);
  ASSERT_TRUE(g.has_value());
  // The panel is on screen while shown: the check below can see it.
  auto shown = capture(service, g->captureRectInScreenCapture);
  ASSERT_TRUE(shown.image.has_value());
  EXPECT_GT(magentaPixels(*shown.image), 0);

  // As a lookup does it: hide the panel, wait 0.08 s, capture, encode.
  panel.hide();
  spin(std::chrono::milliseconds(80));
  const auto shot = capture(service, g->captureRectInScreenCapture);
  ASSERT_TRUE(shot.image.has_value()) << shot.error.value_or("");
  const auto map = host::capture::encodeCapture(*shot.image, *g, 0);
  ASSERT_TRUE(map.ok());

  const auto& bytes = *map->at("imageBytes").getIf<toolkit::EncodableBytes>();
  QImage png;
  ASSERT_TRUE(png.loadFromData(bytes.data(), int(bytes.size()), "PNG"));
  // 80 % x 25 % of the screen, at one pixel per point on this display.
  const QSize band(int(screenSize_.width() * 0.8), int(screenSize_.height() * 0.25));
  EXPECT_EQ(png.size(), band);
  EXPECT_EQ(magentaPixels(png), 0);

  const double hx = *map->at("hotspotX").getIf<double>();
  const double hy = *map->at("hotspotY").getIf<double>();
  EXPECT_DOUBLE_EQ(hx, band.width() / 2.0);
  EXPECT_DOUBLE_EQ(hy, band.height() / 2.0);
  // The pixel at the hotspot is the one under the pointer.
  EXPECT_EQ(png.pixel(int(hx), int(hy)), colourAt(960, 540));
  EXPECT_EQ(png.pixel(0, 0),
            colourAt(int(g->captureRectInScreenCapture.x), int(g->captureRectInScreenCapture.y)));
}

TEST_F(ScreenCaptureX11, BandCutAtTheScreenCorner) {
  X11ScreenCapture service;
  const Point pointer = movePointer(10, screenSize_.height() - 5);
  const auto g = host::capture::captureGeometry({primary()}, pointer);
  ASSERT_TRUE(g.has_value());
  const auto shot = capture(service, g->captureRectInScreenCapture);
  ASSERT_TRUE(shot.image.has_value());
  EXPECT_EQ(shot.image->size(), QSize(int(g->captureRectInScreenCapture.width),
                                      int(g->captureRectInScreenCapture.height)));
  EXPECT_EQ(shot.image->pixel(shot.image->width() - 1, shot.image->height() - 1),
            colourAt(int(g->captureRectInScreenCapture.maxX()) - 1, screenSize_.height() - 1));
}

TEST_F(ScreenCaptureX11, ConcurrentCapturesEachGetTheirOwnPixels) {
  X11ScreenCapture service;
  auto a = service.captureImage(Rect{0, 0, 64, 32});
  auto b = service.captureImage(Rect{300, 200, 800, 400});  // needs a larger segment
  auto c = service.captureImage(Rect{40, 50, 16, 16});
  ASSERT_TRUE(waitUntil([&] { return a.isFinished() && b.isFinished() && c.isFinished(); }));
  EXPECT_EQ(a.result().image->size(), QSize(64, 32));
  EXPECT_EQ(b.result().image->pixel(0, 0), colourAt(300, 200));
  EXPECT_EQ(c.result().image->pixel(15, 15), colourAt(55, 65));
}

TEST_F(ScreenCaptureX11, RectangleOffTheScreenIsAnError) {
  X11ScreenCapture service;
  const auto shot = capture(service, Rect{double(screenSize_.width()) + 10, 0, 100, 100});
  EXPECT_FALSE(shot.image.has_value());
  EXPECT_TRUE(shot.error.has_value());
}

// A client the X server does not trust (as through `ssh -X`) may not read the screen: each
// capture fails with a message, and nothing is left waiting. Run by ctest on such a display
// (screen_capture_x11_untrusted_test); skipped elsewhere.
TEST(ScreenCaptureX11Untrusted, EveryCaptureFailsWithAMessage) {
  if (!qEnvironmentVariableIsSet("ZENDRA_TRUSTED_XAUTHORITY"))
    GTEST_SKIP() << "runs as an untrusted X client (tests/support/x11_fault_display.sh)";
  X11ScreenCapture service;
  for (int attempt = 0; attempt < 2; ++attempt) {
    QFuture<Screenshot> future = service.captureImage(Rect{100, 100, 400, 200});
    ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }));
    const Screenshot shot = future.result();
    EXPECT_FALSE(shot.image.has_value());
    EXPECT_EQ(shot.error, std::optional<std::string>("The X server refused to read the screen"));
  }
}

}  // namespace
}  // namespace zendra::platform
