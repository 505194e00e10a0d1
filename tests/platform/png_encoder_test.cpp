// PNG encoders: every candidate writes a file that decodes to the same pixels.
#include "platform/png_encoder.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>

namespace zendra::platform {
namespace {

using Encoder = Result<std::vector<uint8_t>, PngEncodeError> (*)(const QImage&);

// Pairs a display name with an encoder function, so each instance of the suite reports which
// encoder ran.
struct EncoderCase {
  const char* name;
  Encoder encode;
};

// Every TEST_P below runs once for each EncoderCase listed in the instantiation at the end.
class PngEncoders : public ::testing::TestWithParam<EncoderCase> {};

// Text, flat colour, a gradient and noise: every filter and match path gets exercised.
QImage mixed(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor(250, 10, 30));
  g.setColorAt(1, QColor(5, 200, 255));
  p.fillRect(image.rect(), g);
  p.fillRect(0, 0, w / 2, h / 2, Qt::white);
  p.setPen(Qt::black);
  p.drawText(image.rect(), Qt::AlignLeft, "serendipity ephemeral");
  p.end();
  // The fixed seed 7 makes the noise the same on every run and for every encoder, so a failure
  // reproduces exactly.
  QRandomGenerator rng(7);
  // Noise covers the left third of the lower half; at 3x7 that is one column and at 1x1 none,
  // since w / 3 is 1 and 0.
  for (int y = h / 2; y < h; ++y)
    for (int x = 0; x < w / 3; ++x) image.setPixel(x, y, 0xff000000u | rng.bounded(0x1000000u));
  return image;
}

// Converting to RGB32 makes the comparison independent of the format the PNG decodes to; a failed
// load leaves a null image, which also fails the comparison.
QImage decode(const std::vector<uint8_t>& bytes) {
  QImage image;
  EXPECT_TRUE(image.loadFromData(bytes.data(), int(bytes.size()), "PNG"));
  return image.convertToFormat(QImage::Format_RGB32);
}

TEST_P(PngEncoders, RoundTripsPixelsExactly) {
  // A single pixel, tiny odd sizes and wide odd widths such as 641 all go through the same encoder
  // and must match pixel for pixel.
  for (QSize size : {QSize(1, 1), QSize(3, 7), QSize(641, 97), QSize(1536, 270)}) {
    const QImage image = mixed(size.width(), size.height());
    const auto png = GetParam().encode(image);
    ASSERT_TRUE(png.ok()) << size.width() << "x" << size.height();
    EXPECT_EQ(decode(*png), image) << size.width() << "x" << size.height();
  }
}

TEST_P(PngEncoders, OtherPixelFormatsAreConvertedAndAlphaDropped) {
  QImage image = mixed(40, 30).convertToFormat(QImage::Format_RGB888);
  auto png = GetParam().encode(image);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(decode(*png), image.convertToFormat(QImage::Format_RGB32));

  // Fully opaque premultiplied pixels equal their straight values, so alpha 255 keeps 10, 20, 30
  // exactly and only the alpha channel disappears.
  QImage premultiplied(8, 8, QImage::Format_ARGB32_Premultiplied);
  premultiplied.fill(qRgba(10, 20, 30, 255));
  png = GetParam().encode(premultiplied);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(decode(*png).pixel(3, 3), qRgb(10, 20, 30));
}

// A default-constructed QImage is null and must give DestinationUnavailable rather than bytes.
TEST_P(PngEncoders, NullImageCannotBeEncoded) {
  const auto png = GetParam().encode(QImage());
  ASSERT_FALSE(png.ok());
  EXPECT_EQ(png.error(), PngEncodeError::DestinationUnavailable);
}

// The name generator labels each instance by its case, e.g.
// All/PngEncoders.RoundTripsPixelsExactly/libpng.
INSTANTIATE_TEST_SUITE_P(All, PngEncoders,
                         ::testing::Values(EncoderCase{"chosen", encodePng},
                                           EncoderCase{"libpng", encodePngWithLibpng},
                                           EncoderCase{"libdeflate", encodePngWithLibdeflate}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zendra::platform
