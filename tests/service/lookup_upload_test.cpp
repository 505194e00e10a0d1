// The lookup upload: PNG recognition, field checks and the limits while collecting parts.
#include "service/lookup_upload.h"

#include <gtest/gtest.h>

namespace zendra::service {
namespace {

// The first 33 bytes of a PNG: signature and IHDR chunk for the given size.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  // The length 8 is given explicitly, and the chunk then adds 4 bytes of length, 4 of type, 8 of
  // size, 5 of fields and 4 of CRC: 33 in all.
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  // Appends v most significant byte first, as PNG stores its integers.
  auto be32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xff);
  };
  be32(13);
  bytes += "IHDR";
  be32(width);
  be32(height);
  // The length is explicit because the bytes contain zeros, which would end a plain C string
  // early.
  bytes += std::string("\x08\x02\x00\x00\x00", 5);
  be32(0);  // CRC, not checked here
  return bytes;
}

// Each UploadPart is name, filename, content type and content; targetLang is appended only when it
// is given.
std::vector<UploadPart> parts(std::string x, std::string y, std::string image,
                              std::optional<std::string> lang = "zh-CN") {
  std::vector<UploadPart> p{{"hotspotX", "", "", std::move(x)},
                            {"hotspotY", "", "", std::move(y)},
                            {"image", "capture.png", "image/png", std::move(image)}};
  if (lang) p.push_back({"targetLang", "", "", *lang});
  return p;
}

TEST(PngSize, ReadsTheHeaderAndRejectsOtherData) {
  EXPECT_EQ(pngSize(pngHeader(1536, 270)), std::pair(1536u, 270u));
  EXPECT_FALSE(pngSize("GIF89a.........................................."));
  // One byte short of the 33-byte header is refused.
  EXPECT_FALSE(pngSize(pngHeader(10, 10).substr(0, 32)));
  std::string wrongChunk = pngHeader(10, 10);
  // Offset 12 is the chunk type, just after the 8-byte signature and the 4-byte length.
  wrongChunk.replace(12, 4, "IDAT");
  EXPECT_FALSE(pngSize(wrongChunk));
}

TEST(ValidateUpload, AcceptsTheAppsUpload) {
  auto upload = validateUpload(parts("240.0", "37.25", pngHeader(1536, 270)));
  ASSERT_TRUE(upload) << upload.error();
  EXPECT_DOUBLE_EQ(upload->hotspotX, 240.0);
  EXPECT_DOUBLE_EQ(upload->hotspotY, 37.25);
  EXPECT_EQ(upload->targetLang, "zh-CN");
  EXPECT_EQ(upload->width, 1536u);
  EXPECT_EQ(upload->height, 270u);
  // A y value equal to the height is accepted, and with no targetLang part the language falls back
  // to zh-CN.
  auto noLang = validateUpload(parts("0", "270", pngHeader(1536, 270), std::nullopt));
  ASSERT_TRUE(noLang);
  EXPECT_EQ(noLang->targetLang, "zh-CN");
}

TEST(ValidateUpload, RefusesWithADetail) {
  const struct {
    std::vector<UploadPart> parts;
    const char* detail;
  } cases[] = {
      {parts("1", "1", ""), "An image part is required."},
      {{{"hotspotX", "", "", "1"}, {"hotspotY", "", "", "1"}}, "An image part is required."},
      {parts("1", "1", "\xff\xd8\xff\xe0 a jpeg"), "The image must be a PNG."},
      {parts("1", "1", pngHeader(0, 10)), "The image dimensions are not acceptable."},
      {parts("1", "1", pngHeader(20000, 10)), "The image dimensions are not acceptable."},
      {parts("1", "1", pngHeader(10000, 10000)), "The image dimensions are not acceptable."},
      {parts("NaN", "1", pngHeader(10, 10)), "hotspotX must be a finite number."},
      {parts("1", "inf", pngHeader(10, 10)), "hotspotY must be a finite number."},
      {parts("12px", "1", pngHeader(10, 10)), "hotspotX must be a finite number."},
      {parts("", "1", pngHeader(10, 10)), "hotspotX must be a finite number."},
      {parts("11", "1", pngHeader(10, 10)), "The hotspot lies outside the image."},
      {parts("-0.5", "1", pngHeader(10, 10)), "The hotspot lies outside the image."},
      {parts("1", "1", pngHeader(10, 10), "zh CN; DROP"), "targetLang must be a language tag."},
  };
  for (const auto& c : cases) {
    auto upload = validateUpload(c.parts);
    ASSERT_FALSE(upload) << c.detail;
    EXPECT_EQ(upload.error(), c.detail);
  }
}

TEST(UploadCollector, StopsAtEachLimit) {
  // Small limits, so each can be crossed with a few bytes.
  UploadLimits limits;
  limits.maxBodyBytes = 100;
  limits.maxParts = 3;
  limits.maxFieldBytes = 8;
  {
    UploadCollector c(limits);
    EXPECT_TRUE(c.header("hotspotX", "", ""));
    // Nine bytes pass the 8-byte field limit; after a failure every later call answers false.
    EXPECT_FALSE(c.data("123456789", 9));
    EXPECT_EQ(c.failure(), "A form field is too long.");
    EXPECT_FALSE(c.header("hotspotY", "", "")) << "stays stopped";
  }
  {
    UploadCollector c(limits);
    EXPECT_TRUE(c.header("image", "capture.png", "image/png"));
    EXPECT_TRUE(c.data(std::string(60, 'x').data(), 60));
    // 60 + 60 = 120 bytes passes the 100-byte body limit.
    EXPECT_FALSE(c.data(std::string(60, 'x').data(), 60));
    EXPECT_EQ(c.failure(), "The upload is too large.");
  }
  {
    UploadCollector c(limits);
    // Three headers fill maxParts, and the fourth is refused.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.header("p", "", ""));
    EXPECT_FALSE(c.header("p", "", ""));
    EXPECT_EQ(c.failure(), "Too many parts in the upload.");
  }
  {
    UploadCollector c(limits);
    // Data before any part header is malformed.
    EXPECT_FALSE(c.data("x", 1));
    EXPECT_EQ(c.failure(), "Malformed multipart body.");
  }
  {
    UploadCollector c(limits);
    ASSERT_TRUE(c.header("hotspotX", "", ""));
    ASSERT_TRUE(c.data("12", 2));
    ASSERT_TRUE(c.data(".5", 2));
    // take() answers the collected parts, with consecutive data chunks joined into one content.
    auto taken = c.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].content, "12.5");
    EXPECT_FALSE(c.failure());
  }
}

}  // namespace
}  // namespace zendra::service
