// LookupPipeline: one lookup from an uploaded capture to the stream of events the App reads
// (field deltas, then "lookup.completed").
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "service/lookup_upload.h"

namespace zendra::service {

class OcrEngine;
class Dictionary;
class Speech;
class PronunciationStore;

// One server-sent event: "event: <name>", one "data:" line with the compact JSON, a blank line.
std::string formatSseEvent(std::string_view name, const nlohmann::json& data);

class LookupPipeline {
 public:
  // Borrows the parts; they must outlive the pipeline. Thread-safe when they are.
  LookupPipeline(OcrEngine& ocr, Dictionary& dictionary, Speech& speech,
                 PronunciationStore& pronunciations);

  // Runs the lookup of `upload` and hands each formatted event to `emit` as soon as it is
  // known: the headword first, the dictionary fields next, the phonetic when speech answers,
  // then the completed result. `audioBaseUrl` prefixes the pronunciation URL
  // ("http://host:port/zendra/v1/pronunciation/audio/"). Stops early when `emit` answers
  // false (the client went away).
  void run(const LookupUpload& upload, const std::string& audioBaseUrl,
           const std::function<bool(const std::string&)>& emit);

 private:
  OcrEngine& ocr_;
  Dictionary& dictionary_;
  Speech& speech_;
  PronunciationStore& pronunciations_;
};

}  // namespace zendra::service
