// OcrEngine: tesseract on the part of a capture around the hotspot.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/word_picker.h"
#include "toolkit/result.h"

namespace tesseract {
class TessBaseAPI;
}

namespace zendra::service {

class OcrEngine {
 public:
  // Loads the English LSTM model once (about 0.2 s). The process should run with
  // OMP_THREAD_LIMIT=1 (set before start): on a region this small, tesseract's own threads
  // make recognition about four times slower. `tessdataDir` empty means tesseract's
  // own default. Fails with tesseract's reason when the model cannot be loaded.
  static Result<std::unique_ptr<OcrEngine>, std::string> create(
      const std::string& tessdataDir = {});
  ~OcrEngine();
  OcrEngine(const OcrEngine&) = delete;
  OcrEngine& operator=(const OcrEngine&) = delete;

  // The words recognised in a region of at most 600 x 120 pixels centred on (x, y) of the
  // PNG image `png`, in the image's pixel coordinates; empty and low-confidence words are
  // dropped. Fails when the image cannot be decoded. Calls are serialised (one model).
  Result<std::vector<WordBox>, std::string> wordsAround(const std::string& png, double x, double y);

  static constexpr int kRegionWidth = 600;
  static constexpr int kRegionHeight = 120;
  static constexpr float kMinConfidence = 40;

 private:
  OcrEngine();
  std::mutex mutex_;  // the model is not reentrant
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace zendra::service
