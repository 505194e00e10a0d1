// PNG encoding of captured screen images: libpng, and a minimal writer over libdeflate.
#include "platform/png_encoder.h"

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

namespace zendra::platform {
namespace {

using Bytes = std::vector<uint8_t>;
using PngResult = Result<Bytes, PngEncodeError>;

// Screen pixels arrive as 32-bit xRGB words; anything else is converted once.
QImage asRgb32(const QImage& image) {
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
    return image;
  return image.convertToFormat(QImage::Format_RGB32);
}

// ---- libpng ---------------------------------------------------------------------------------

void appendToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng reports errors by longjmp to the setjmp in encodePngWithLibpng; warnings are ignored.
void ignoreWarning(png_structp, png_const_charp) {}

// ---- libdeflate -----------------------------------------------------------------------------

// Compression level of the deflate stream: the lowest level, which already beats zlib's
// default on screen content, with "Sub"-filtered rows for photographs.
constexpr int kDeflateLevel = 1;

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread: allocating it costs more than compressing a small band.
libdeflate_compressor* threadCompressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(kDeflateLevel));
  return compressor.get();
}

void putBigEndian32(Bytes& out, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.insert(out.end(), b, b + 4);
}

// Appends one chunk: length, type, data, CRC-32 over type and data.
void putChunk(Bytes& out, const char type[4], const uint8_t* data, size_t size) {
  putBigEndian32(out, uint32_t(size));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  const uint32_t crc = libdeflate_crc32(0, out.data() + typeAt, 4 + size);
  putBigEndian32(out, crc);
}

// Scratch memory of one thread, kept between encodings: zero-filling fresh megabytes for
// every capture costs a measurable share of the encoding time.
struct Scratch {
  std::unique_ptr<uint8_t[]> data;
  size_t capacity = 0;
  uint8_t* reserve(size_t size) {
    if (size > capacity) {
      data.reset(new uint8_t[size]);
      capacity = size;
    }
    return data.get();
  }
};

// Rows as PNG wants them: a filter-type byte, then RGB triples. The "Sub" filter (each byte
// minus the byte of the pixel to its left) costs almost nothing and shrinks photographs.
void filterRows(const QImage& image, uint8_t* raw, size_t stride) {
  const int w = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uint8_t* o = raw + stride * size_t(y);
    *o++ = 1;  // Sub
    uint8_t pr = 0, pg = 0, pb = 0;
    for (int x = 0; x < w; ++x) {
      const QRgb p = px[x];
      const uint8_t r = uint8_t(qRed(p)), g = uint8_t(qGreen(p)), b = uint8_t(qBlue(p));
      o[0] = uint8_t(r - pr);
      o[1] = uint8_t(g - pg);
      o[2] = uint8_t(b - pb);
      pr = r;
      pg = g;
      pb = b;
      o += 3;
    }
  }
}

}  // namespace

PngResult encodePngWithLibpng(const QImage& source) {
  if (source.isNull()) return makeError(PngEncodeError::DestinationUnavailable);
  const QImage image = asRgb32(source);
  Bytes out;
  out.reserve(size_t(image.width()) * size_t(image.height()) / 2 + 1024);

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
  if (!png) return makeError(PngEncodeError::DestinationUnavailable);
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return makeError(PngEncodeError::DestinationUnavailable);
  }
  // Only plain C data lives between here and the writes below, so a longjmp skips nothing
  // that needs destroying.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return makeError(PngEncodeError::EncodingFailed);
  }
  png_set_write_fn(png, &out, appendToBuffer, flushNothing);
  png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // QImage keeps xRGB words, in memory B, G, R, x on little-endian machines.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < image.height(); ++y)
    png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

PngResult encodePngWithLibdeflate(const QImage& source) {
  if (source.isNull()) return makeError(PngEncodeError::DestinationUnavailable);
  libdeflate_compressor* compressor = threadCompressor();
  if (!compressor) return makeError(PngEncodeError::DestinationUnavailable);
  const QImage image = asRgb32(source);
  thread_local Scratch rows, compressed;
  const size_t stride = 1 + size_t(image.width()) * 3;
  const size_t rawSize = stride * size_t(image.height());
  uint8_t* raw = rows.reserve(rawSize);
  filterRows(image, raw, stride);

  const size_t bound = libdeflate_zlib_compress_bound(compressor, rawSize);
  uint8_t* zlib = compressed.reserve(bound);
  const size_t size = libdeflate_zlib_compress(compressor, raw, rawSize, zlib, bound);
  if (size == 0) return makeError(PngEncodeError::EncodingFailed);

  Bytes out;
  out.reserve(size + 64);
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.insert(out.end(), kSignature, kSignature + 8);
  Bytes header;
  putBigEndian32(header, uint32_t(image.width()));
  putBigEndian32(header, uint32_t(image.height()));
  // Bit depth 8, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
  const uint8_t rest[5] = {8, 2, 0, 0, 0};
  header.insert(header.end(), rest, rest + 5);
  putChunk(out, "IHDR", header.data(), header.size());
  putChunk(out, "IDAT", zlib, size);
  putChunk(out, "IEND", nullptr, 0);
  return out;
}

PngResult encodePng(const QImage& image) {
  return encodePngWithLibdeflate(image);
}

}  // namespace zendra::platform
