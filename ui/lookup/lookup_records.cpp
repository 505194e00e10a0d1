// The lookup service's records, read from decoded JSON objects by the rules of the records.
#include "ui/lookup/lookup_records.h"

#include "ui/lookup/record_fields.h"

namespace zendra::ui {

using toolkit::EncodableMap;
using toolkit::EncodableValue;

BoundingBox BoundingBox::fromMap(const EncodableMap& map) {
  for (const char* key : {"x", "y", "width", "height"}) fields::toDouble(fields::find(map, key));
  return {};
}

SelectedUnit SelectedUnit::fromMap(const EncodableMap& map) {
  SelectedUnit unit;
  // A missing or null "text" leaves the empty default; a present value of another kind throws
  // RecordTypeError from fields::text.
  unit.text = fields::text(map, "text");
  // The values of anchorText and targetLang are discarded; reading them only makes a wrongly typed
  // value throw.
  fields::optionalText(map, "anchorText");
  fields::optionalText(map, "targetLang");
  // A null box counts as absent. Only a present, non-null value that is not an object is rejected:
  // {"boundingBox": 3} throws a type error naming that value's kind.
  if (const EncodableValue* box = fields::find(map, "boundingBox"); box && !box->isNull()) {
    const auto* boxMap = box->getIf<EncodableMap>();
    if (boxMap == nullptr)
      throw RecordTypeError(std::string("type error: \"boundingBox\" is ") + kindName(box->kind()) +
                            ", expected an object");
    BoundingBox::fromMap(*boxMap);
  }
  // confidence is read leniently and not kept, so any kind of value or none is accepted here.
  fields::toDouble(fields::find(map, "confidence"));
  return unit;
}

TranslationEntry TranslationEntry::fromMap(const EncodableMap& map) {
  TranslationEntry entry;
  entry.headword = fields::text(map, "headword");
  entry.partOfSpeech = fields::text(map, "partOfSpeech");
  entry.meaning = fields::text(map, "meaning");
  entry.sentence = fields::text(map, "sentence");
  entry.sentenceTranslation = fields::text(map, "sentenceTranslation");
  entry.phonetic = fields::optionalText(map, "phonetic");
  entry.pronunciationUrl = fields::optionalText(map, "pronunciationUrl");
  return entry;
}

TranslationEntry TranslationEntry::withPronunciation(
    std::optional<std::string> newPhonetic, std::optional<std::string> newPronunciationUrl) const {
  // The other five fields are copied unchanged; passing nullopt clears phonetic or
  // pronunciationUrl rather than keeping the old value.
  TranslationEntry copy = *this;
  copy.phonetic = std::move(newPhonetic);
  copy.pronunciationUrl = std::move(newPronunciationUrl);
  return copy;
}

OcrResult OcrResult::fromMap(const EncodableMap& map, double fallbackMouseX,
                             double fallbackMouseY) {
  OcrResult result;
  // A selectedUnit or entry that is not an object is silently skipped and the field stays empty,
  // while a wrongly typed key inside an object still throws.
  if (const EncodableValue* unit = fields::find(map, "selectedUnit"))
    if (const auto* unitMap = unit->getIf<EncodableMap>())
      result.selectedUnit = SelectedUnit::fromMap(*unitMap);
  if (const EncodableValue* entry = fields::find(map, "entry"))
    if (const auto* entryMap = entry->getIf<EncodableMap>())
      result.entry = TranslationEntry::fromMap(*entryMap);
  // Absent or null "error" means success; a non-text error throws RecordTypeError.
  result.error = fields::optionalText(map, "error");
  fields::optionalText(map, "selectionReason");
  // The mouse values are only read and dropped here, so the fallbacks have no effect on the
  // returned result.
  fields::toDouble(fields::find(map, "mouseX"), fallbackMouseX);
  fields::toDouble(fields::find(map, "mouseY"), fallbackMouseY);
  for (const char* key : {"ocrProvider", "ocrModel", "translatorProvider", "translatorModel"})
    fields::optionalText(map, key);
  return result;
}

bool OcrResult::hasSelection() const {
  return selectedUnit.has_value() && !fields::isBlank(selectedUnit->text) && entry.has_value();
}

PronunciationResult PronunciationResult::fromMap(const EncodableMap& map) {
  // lookupText and phonetic are validated and discarded; only pronunciationUrl is kept, absent
  // when missing or null.
  fields::optionalText(map, "lookupText");
  fields::optionalText(map, "phonetic");
  return {fields::optionalText(map, "pronunciationUrl")};
}

}  // namespace zendra::ui
