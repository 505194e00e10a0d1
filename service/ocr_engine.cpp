// OcrEngine: tesseract on the part of a capture around the hotspot.
#include "service/ocr_engine.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cmath>

namespace zendra::service {
namespace {

// Wraps pixDestroy, which takes the address of the pointer, so every intermediate image held by a
// PixPtr is freed on each early return of wordsAround.
struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

}  // namespace

// Private, so create is the only way to get an engine, and every engine it hands out has a loaded
// model.
OcrEngine::OcrEngine() : api_(std::make_unique<tesseract::TessBaseAPI>()) {}

OcrEngine::~OcrEngine() {
  // Releases tesseract's model data before the TessBaseAPI object itself is destroyed.
  if (api_) api_->End();
}

Result<std::unique_ptr<OcrEngine>, std::string> OcrEngine::create(const std::string& tessdataDir) {
  // Leptonica reports odd boxes of the layout analysis on stderr; they are not our errors.
  setMsgSeverity(L_SEVERITY_NONE);
  std::unique_ptr<OcrEngine> engine(new OcrEngine());
  // An empty folder becomes nullptr, which makes tesseract search its own default location; any
  // non-zero return means the model did not load.
  if (engine->api_->Init(tessdataDir.empty() ? nullptr : tessdataDir.c_str(), "eng",
                         tesseract::OEM_LSTM_ONLY) != 0) {
    return makeError(std::string("tesseract could not load the English model"));
  }
  // Automatic page segmentation, so a region holding several lines or columns of text still yields
  // separate words.
  engine->api_->SetPageSegMode(tesseract::PSM_AUTO);
  // Quiet: tesseract prints its own warnings (such as the resolution guess) to stderr.
  engine->api_->SetVariable("debug_file", "/dev/null");
  return engine;
}

Result<std::vector<WordBox>, std::string> OcrEngine::wordsAround(const std::string& png, double x,
                                                                 double y) {
  PixPtr image(pixReadMem(reinterpret_cast<const l_uint8*>(png.data()), png.size()));
  if (!image) return makeError(std::string("the image cannot be decoded"));
  const int width = pixGetWidth(image.get());
  const int height = pixGetHeight(image.get());
  // Each region side is the smaller of the fixed size and the image side, so the clamp bounds
  // below never cross and the region always lies fully inside the image.
  const int regionWidth = std::min(kRegionWidth, width);
  const int regionHeight = std::min(kRegionHeight, height);
  // Example: in a 1920 x 1080 capture with the hotspot at (10, 1075), left = clamp(10 - 300, 0,
  // 1320) = 0 and top = clamp(1075 - 60, 0, 960) = 960, so the region shifts inward rather than
  // being cut short.
  const int left = std::clamp(int(std::lround(x)) - regionWidth / 2, 0, width - regionWidth);
  const int top = std::clamp(int(std::lround(y)) - regionHeight / 2, 0, height - regionHeight);
  Box* box = boxCreate(left, top, regionWidth, regionHeight);
  PixPtr region(pixClipRectangle(image.get(), box, nullptr));
  boxDestroy(&box);
  if (!region) return makeError(std::string("the image region cannot be cut"));
  // Tesseract gets an 8-bit grey copy; the 0 asks for no colormap.
  PixPtr gray(pixConvertTo8(region.get(), 0));
  if (!gray) return makeError(std::string("the image cannot be converted"));

  std::vector<WordBox> words;
  // The lock is taken only after decoding, cutting and conversion, so those steps of concurrent
  // requests run in parallel and only the shared model is serialised.
  std::lock_guard lock(mutex_);
  api_->SetImage(gray.get());
  // A capture carries no usable resolution, so a fixed screen value is set instead of letting
  // tesseract guess.
  api_->SetSourceResolution(96);
  // A failed recognition gives an empty word list, not an error; Clear still runs so the next call
  // starts from a clean state.
  if (api_->Recognize(nullptr) != 0) {
    api_->Clear();
    return words;
  }
  std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
  if (it) {
    do {
      // GetUTF8Text returns memory allocated with new[], which this array unique_ptr frees.
      std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
      const float confidence = it->Confidence(tesseract::RIL_WORD);
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      // In a do-while, continue jumps to the condition, so skipped words still advance the
      // iterator.
      if (!text || !text[0] || confidence < kMinConfidence ||
          !it->BoundingBox(tesseract::RIL_WORD, &x1, &y1, &x2, &y2))
        continue;
      // Tesseract's boxes are relative to the region, so left and top are added back to give
      // coordinates in the whole image.
      words.push_back(WordBox{text.get(), double(left + x1), double(top + y1), double(x2 - x1),
                              double(y2 - y1), confidence});
    } while (it->Next(tesseract::RIL_WORD));
  }
  // Drops the image and the recognition results before the lock is released.
  api_->Clear();
  return words;
}

}  // namespace zendra::service
