// LookupUpload: the lookup request's multipart parts, collected within bounds and checked.
#include "service/lookup_upload.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zendra::service {
namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Reads four bytes from `at` as an unsigned big-endian value; the caller must ensure at + 4 fits.
// Bytes 00 00 00 0D give 13.
std::uint32_t bigEndian32(std::string_view bytes, size_t at) {
  std::uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Spaces and tabs at either end are ignored, but the rest must parse completely and be finite.
// "12.5" passes, while "12px", "", "inf" and "nan" are rejected.
std::optional<double> parseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Only ASCII letters, digits and hyphens, from 1 to 35 characters, are allowed. "zh-Hant-TW"
// passes and "zh_CN" fails.
bool isLanguageTag(std::string_view tag) {
  return !tag.empty() && tag.size() <= 35 && std::all_of(tag.begin(), tag.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

// Only the first reason is kept. The result is always false, so callers can return it directly and
// the multipart reader stops.
bool UploadCollector::refuse(std::string reason) {
  if (!failure_) failure_ = std::move(reason);
  return false;
}

// Each header opens a new part. Once any check has failed, every later call answers false.
bool UploadCollector::header(std::string name, std::string filename, std::string contentType) {
  if (failure_) return false;
  if (parts_.size() >= limits_.maxParts) return refuse("Too many parts in the upload.");
  parts_.push_back({std::move(name), std::move(filename), std::move(contentType), {}});
  return true;
}

bool UploadCollector::data(const char* bytes, size_t length) {
  if (failure_) return false;
  // Data arriving before any part header has nothing to belong to.
  if (parts_.empty()) return refuse("Malformed multipart body.");
  // Every byte, image included, counts toward the body total before the per-field check.
  if (!framing(length)) return false;
  auto& part = parts_.back();
  // The image is bounded by the body limit alone; every other part is a short text.
  if (part.name != "image" && part.content.size() + length > limits_.maxFieldBytes)
    return refuse("A form field is too long.");
  part.content.append(bytes, length);
  return true;
}

// total_ sums data lengths across all parts for the whole upload.
bool UploadCollector::framing(size_t length) {
  if (failure_) return false;
  total_ += length;
  if (total_ > limits_.maxBodyBytes) return refuse("The upload is too large.");
  return true;
}

// 33 bytes is the minimum: 8 of signature, 4 of chunk length, 4 of type, 13 of IHDR data and 4 of
// CRC. Width sits at offset 16 and height at 20.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::string_view bytes) {
  // Signature, then the first chunk must be IHDR: length 13, type, width, height.
  if (bytes.size() < 33 || bytes.substr(0, 8) != kPngSignature) return std::nullopt;
  if (bigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  return std::pair{bigEndian32(bytes, 16), bigEndian32(bytes, 20)};
}

// find returns the first part with a name, so a later duplicate of that name is ignored.
Result<LookupUpload, std::string> validateUpload(std::vector<UploadPart> parts,
                                                 const UploadLimits& limits) {
  auto find = [&](std::string_view name) -> UploadPart* {
    auto it = std::find_if(parts.begin(), parts.end(),
                           [&](const UploadPart& p) { return p.name == name; });
    return it == parts.end() ? nullptr : &*it;
  };
  LookupUpload upload;
  UploadPart* image = find("image");
  if (!image || image->content.empty()) return makeError(std::string("An image part is required."));
  const auto size = pngSize(image->content);
  if (!size) return makeError(std::string("The image must be a PNG."));
  const auto [width, height] = *size;
  // The pixel count is multiplied in 64 bits. In 32 bits, 65536 × 65536 would wrap to 0 and pass
  // the limit.
  if (width == 0 || height == 0 || width > limits.maxImageSide || height > limits.maxImageSide ||
      std::uint64_t(width) * height > limits.maxImagePixels)
    return makeError(std::string("The image dimensions are not acceptable."));

  // A missing or unparsable hotspot part fails with the field's own name in the message.
  for (auto [name, target] :
       {std::pair{"hotspotX", &upload.hotspotX}, std::pair{"hotspotY", &upload.hotspotY}}) {
    const UploadPart* part = find(name);
    const auto value = part ? parseNumber(part->content) : std::nullopt;
    if (!value) return makeError(std::string(name) + " must be a finite number.");
    *target = *value;
  }
  // Both bounds are inclusive, so x = 800 on an 800-pixel-wide image is accepted.
  if (upload.hotspotX < 0 || upload.hotspotY < 0 || upload.hotspotX > width ||
      upload.hotspotY > height)
    return makeError(std::string("The hotspot lies outside the image."));

  // targetLang is optional and defaults to "zh-CN". When it is present it must pass the tag check.
  if (const UploadPart* lang = find("targetLang")) {
    if (!isLanguageTag(lang->content))
      return makeError(std::string("targetLang must be a language tag."));
    upload.targetLang = lang->content;
  } else {
    upload.targetLang = "zh-CN";
  }
  upload.width = width;
  upload.height = height;
  // The image bytes are moved out of the parts vector, which this function owns by value.
  upload.png = std::move(image->content);
  return upload;
}

}  // namespace zendra::service
