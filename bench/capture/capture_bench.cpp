// Capture and PNG encoding of a band around the pointer, against QImage::save PNG of the same
// image in the same run. Screens: text beside a photograph, at 1x (1536 x 270 band) and 2x
// (2304 x 452 band). With a DISPLAY, the shared-memory capture itself is measured too.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <vector>

#include "platform/png_encoder.h"
#include "platform/x11/screen_capture_x11.h"

namespace {

using zendra::platform::encodePngWithLibdeflate;
using zendra::platform::encodePngWithLibpng;

// A photograph stand-in: smooth multi-octave value noise in colour (landscape-like shading)
// with per-pixel sensor noise, which is what makes real photographs hard to compress.
QImage photograph(int w, int h) {
  QRandomGenerator rng(42);
  const int grid = 9;
  std::vector<std::vector<float>> octaves;
  for (int o = 0; o < 5; ++o) {
    std::vector<float> lattice(size_t((grid << o) + 2) * size_t((grid << o) + 2));
    for (float& v : lattice) v = float(rng.generateDouble());
    octaves.push_back(std::move(lattice));
  }
  auto sample = [&](int o, double x, double y) {
    const int n = (grid << o) + 2;
    const double fx = x * (n - 2), fy = y * (n - 2);
    const int ix = int(fx), iy = int(fy);
    const double tx = fx - ix, ty = fy - iy;
    const auto& l = octaves[size_t(o)];
    auto at = [&](int a, int b) { return double(l[size_t(b) * size_t(n) + size_t(a)]); };
    const double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
    const double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
    return top * (1 - ty) + bottom * ty;
  };
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double u = double(x) / w, v = double(y) / h;
      double t = 0, amp = 0.5;
      for (int o = 0; o < 5; ++o, amp /= 2) t += amp * sample(o, u, v);
      const double sky = std::clamp(1.2 - v * 1.6, 0.0, 1.0);
      auto channel = [&](double base) {
        const int noise = int(rng.bounded(9u)) - 4;
        return std::clamp(int(base * 255) + noise, 0, 255);
      };
      row[x] = qRgb(channel(0.25 + 0.5 * t * (1 - sky) + 0.35 * sky),
                    channel(0.35 + 0.45 * t * (1 - sky) + 0.45 * sky),
                    channel(0.2 + 0.3 * t * (1 - sky) + 0.7 * sky));
    }
  }
  return image;
}

// A desktop at `scale` device pixels per point: a toolbar, paragraphs of text and a
// photograph in an article, as a reader would have open when looking a word up.
QImage screen(int scale) {
  const int w = 1920 * scale, h = 1080 * scale;
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.scale(scale, scale);
  QLinearGradient bar(0, 0, 0, 40);
  bar.setColorAt(0, QColor(236, 236, 236));
  bar.setColorAt(1, QColor(214, 214, 214));
  p.fillRect(0, 0, 1920, 40, bar);
  p.drawImage(QRect(1100, 300, 700, 460), photograph(700 * scale, 460 * scale));
  QFont font("DejaVu Serif");
  font.setPixelSize(17);
  p.setFont(font);
  p.setPen(QColor(30, 30, 30));
  const QString text = QStringLiteral(
      "The word under the pointer is found in a band of the screen around it, then sent "
      "for lookup together with the position of the pointer inside the picture. ");
  for (int line = 0; line < 36; ++line)
    p.drawText(QRect(120, 60 + line * 27, 940, 27), Qt::AlignLeft | Qt::AlignVCenter,
               text.mid((line * 13) % 80) + text.left((line * 13) % 80));
  return image;
}

// The band of a capture at the pointer (960, 540) on a 1920 x 1080 screen: 80 % x 25 %.
const QImage& band(int scale) {
  static const QImage one = screen(1).copy(192, 405, 1536, 270);
  static const QImage two = [] {
    // A 1440 x 900 point screen at 2x gives the 2304 x 452 band of the worked example.
    const QImage s = screen(2);
    return s.copy(248, 674, 2304, 452);
  }();
  return scale == 1 ? one : two;
}

size_t qtPngSize(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return size_t(bytes.size());
}

void BM_QImageSavePng(benchmark::State& state) {
  const QImage& image = band(int(state.range(0)));
  size_t size = 0;
  for (auto _ : state) size = qtPngSize(image);
  state.counters["bytes"] = double(size);
}

template <auto Encode>
void BM_Encode(benchmark::State& state) {
  const QImage& image = band(int(state.range(0)));
  size_t size = 0;
  for (auto _ : state) {
    auto png = Encode(image);
    if (!png) state.SkipWithError("encoding failed");
    size = png->size();
  }
  state.counters["bytes"] = double(size);
  state.counters["size_vs_qt"] = double(size) / double(qtPngSize(image));
}

// The path a lookup takes: the shared-memory capture of a band of that pixel size (worker
// thread and the hop back included), then the chosen encoder on the realistic band. The
// captured pixels themselves are not encoded: an empty test display would compress unfairly
// well.
void BM_CaptureAndEncode(benchmark::State& state) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    state.SkipWithError("needs an X11 DISPLAY");
    return;
  }
  static zendra::platform::X11ScreenCapture capture;
  const QImage& image = band(int(state.range(0)));
  const zendra::platform::Rect rect{0, 0, double(image.width()), double(image.height())};
  double captured = 0;
  size_t size = 0;
  for (auto _ : state) {
    auto future = capture.captureImage(rect);
    future.waitForFinished();
    const auto shot = future.result();
    if (!shot.image) {
      state.SkipWithError("capture failed");
      break;
    }
    captured = double(shot.image->width()) * shot.image->height();
    auto png = zendra::platform::encodePng(image);
    size = png ? png->size() : 0;
  }
  // Below 1 when the display is smaller than the band (run with a large enough screen).
  state.counters["captured_fraction"] = captured / (double(image.width()) * image.height());
  state.counters["bytes"] = double(size);
  state.counters["size_vs_qt"] = double(size) / double(qtPngSize(image));
}

BENCHMARK(BM_QImageSavePng)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode<encodePngWithLibpng>)
    ->Name("BM_Libpng")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode<encodePngWithLibdeflate>)
    ->Name("BM_Libdeflate")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureAndEncode)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
