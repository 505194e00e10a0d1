// The lookup service's records: the final lookup result, its entry and the pronunciation reply.
#pragma once

#include <optional>
#include <string>

#include "toolkit/encodable_value.h"

namespace zendra::ui {

// The box of the selected unit in the capture. Read and validated; nothing of it is kept.
struct BoundingBox {
  // Reads x, y, width, height as numbers (never fails).
  static BoundingBox fromMap(const toolkit::EncodableMap& map);
};

// The unit of text the service selected under the hotspot.
struct SelectedUnit {
  std::string text;  // default empty; not trimmed

  // Validates anchorText, targetLang (text or null), boundingBox (object or null) and
  // confidence. Throws RecordTypeError on a wrong kind under a text key or a non-object box.
  static SelectedUnit fromMap(const toolkit::EncodableMap& map);
};

// One dictionary entry; no field is trimmed.
struct TranslationEntry {
  std::string headword;
  std::string partOfSpeech;
  std::string meaning;
  std::string sentence;             // an example sentence
  std::string sentenceTranslation;  // that sentence in the target language
  std::optional<std::string> phonetic;
  std::optional<std::string> pronunciationUrl;

  // Throws RecordTypeError when a present key holds something other than text or null.
  static TranslationEntry fromMap(const toolkit::EncodableMap& map);

  // A copy with phonetic and pronunciationUrl replaced, the five other fields unchanged.
  TranslationEntry withPronunciation(std::optional<std::string> newPhonetic,
                                     std::optional<std::string> newPronunciationUrl) const;

  bool operator==(const TranslationEntry&) const = default;
};

// The final result of one lookup (the payload of "lookup.completed").
struct OcrResult {
  std::optional<SelectedUnit> selectedUnit;  // absent unless the key held an object
  std::optional<TranslationEntry> entry;     // absent unless the key held an object
  std::optional<std::string> error;          // the service's business error code; none = success

  // Reads the result; `fallbackMouseX`/`Y` (the capture's pointer) serve the mouseX/mouseY
  // keys. Throws RecordTypeError like the records it reads.
  static OcrResult fromMap(const toolkit::EncodableMap& map, double fallbackMouseX,
                           double fallbackMouseY);

  // True when the unit is present with non-blank text and the entry is present.
  bool hasSelection() const;
};

// The pronunciation endpoint's reply.
struct PronunciationResult {
  std::optional<std::string> pronunciationUrl;

  // Validates lookupText and phonetic (text or null); throws RecordTypeError otherwise.
  static PronunciationResult fromMap(const toolkit::EncodableMap& map);
};

}  // namespace zendra::ui
