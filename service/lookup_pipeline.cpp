// LookupPipeline: one lookup from an uploaded capture to the stream of events the App reads
// (field deltas, then "lookup.completed").
#include "service/lookup_pipeline.h"

#include <future>

#include "service/dictionary.h"
#include "service/ocr_engine.h"
#include "service/pronunciation_store.h"
#include "service/speech.h"
#include "service/word_picker.h"

namespace zendra::service {
namespace {

using nlohmann::json;

// The skeleton of the "lookup.completed" data: selection fields start null and are filled only on
// success. Failure paths send it with just error or selectionReason set.
json completedResult(const LookupUpload& upload) {
  return json{{"selectedUnit", nullptr},
              {"entry", nullptr},
              {"error", nullptr},
              {"selectionReason", nullptr},
              {"ocrProvider", "tesseract"},
              {"ocrModel", "eng-lstm"},
              {"translatorProvider", "wordnet+cc-cedict"},
              {"translatorModel", nullptr},
              {"targetLang", upload.targetLang}};
}

}  // namespace

std::string formatSseEvent(std::string_view name, const json& data) {
  // dump() escapes control characters, so the data never spans more than one line.
  std::string event = "event: ";
  event.append(name);
  event += "\ndata: ";
  event += data.dump(-1, ' ', false, json::error_handler_t::replace);
  event += "\n\n";
  return event;
}

LookupPipeline::LookupPipeline(OcrEngine& ocr, Dictionary& dictionary, Speech& speech,
                               PronunciationStore& pronunciations)
    : ocr_(ocr), dictionary_(dictionary), speech_(speech), pronunciations_(pronunciations) {}

void LookupPipeline::run(const LookupUpload& upload, const std::string& audioBaseUrl,
                         const std::function<bool(const std::string&)>& emit) {
  json result = completedResult(upload);
  // The completed event is the last one, so whether emit accepts it does not change what happens
  // next.
  auto complete = [&] { emit(formatSseEvent("lookup.completed", result)); };

  // A missing word list means OCR itself failed. This is kept apart from an empty list, which is a
  // successful read that found no text.
  auto words = ocr_.wordsAround(upload.png, upload.hotspotX, upload.hotspotY);
  if (!words) {
    result["error"] = "ocr_failed";
    result["selectionReason"] = "ocr_error";
    return complete();
  }
  const auto picked = pickWord(*words, upload.hotspotX, upload.hotspotY);
  if (!picked) {
    // An empty list gives "no_text_found". Words that pickWord could not match to the hotspot give
    // "no_word_near_hotspot".
    result["selectionReason"] = words->empty() ? "no_text_found" : "no_word_near_hotspot";
    return complete();
  }

  // seq numbers only events actually sent, because empty fields return before seq++. With an empty
  // sentence, the phonetic gets seq 3 right after meaning's 2, so the numbers stay contiguous.
  int seq = 0;
  auto delta = [&](std::string_view field, const std::string& text) {
    if (text.empty()) return true;
    return emit(formatSseEvent("lookup.field.delta",
                               json{{"seq", seq++}, {"field", field}, {"delta", text}}));
  };

  const auto dictionaryEntry = dictionary_.lookup(picked->text);
  // When neither dictionary source knows the word, the OCR text is still streamed as the headword.
  const std::string headword = dictionaryEntry ? dictionaryEntry->headword : picked->text;
  if (!delta("entry.headword", headword)) return;
  // Speech runs a program (~90 ms the first time); the dictionary fields go out meanwhile.
  auto phonetic = std::async(std::launch::async, [&] { return speech_.ipa(headword); });

  // The entry collects every field alongside the deltas, so the completed event repeats in full
  // what was streamed piecemeal.
  json entry{{"headword", headword},
             {"partOfSpeech", ""},
             {"meaning", ""},
             {"sentence", ""},
             {"sentenceTranslation", ""},
             {"phonetic", nullptr},
             {"pronunciationUrl", nullptr}};
  if (dictionaryEntry) {
    entry["partOfSpeech"] = dictionaryEntry->partOfSpeech;
    entry["meaning"] = dictionaryEntry->meaning();
    entry["sentence"] = dictionaryEntry->sentence;
    const bool sent = delta("entry.partOfSpeech", dictionaryEntry->partOfSpeech) &&
                      delta("entry.meaning", dictionaryEntry->meaning()) &&
                      delta("entry.sentence", dictionaryEntry->sentence);
    if (!sent) return;  // the future's destructor waits for the speech process
  }
  // get() blocks until speech answers. The phonetic and pronunciation URL stay null when it gives
  // no IPA, and the URL's id comes from the pronunciation store keyed by the headword.
  if (auto ipa = phonetic.get()) {
    entry["phonetic"] = *ipa;
    entry["pronunciationUrl"] = audioBaseUrl + pronunciations_.idFor(headword) + ".wav";
    if (!delta("entry.phonetic", *ipa)) return;
  }

  const auto& box = picked->box;
  // text is the picked word and anchorText the OCR box's text. Confidence is divided by 100, so a
  // box confidence of 87 is sent as 0.87.
  result["selectedUnit"] =
      json{{"text", picked->text},
           {"anchorText", box.text},
           {"targetLang", upload.targetLang},
           {"boundingBox",
            {{"x", box.left}, {"y", box.top}, {"width", box.width}, {"height", box.height}}},
           {"confidence", box.confidence / 100.0}};
  result["entry"] = entry;
  result["selectionReason"] = picked->reason;
  // Reached only when every delta was accepted; any earlier false from emit ends the stream with
  // no completed event.
  complete();
}

}  // namespace zendra::service
