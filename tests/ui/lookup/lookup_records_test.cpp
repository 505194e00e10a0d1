// Reading the lookup records from maps: number coercion, text-field type errors, byte arrays.
#include "ui/lookup/lookup_records.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/lookup/native_records.h"
#include "ui/lookup/record_fields.h"

namespace zendra::ui {
namespace {

using toolkit::EncodableBytes;
using toolkit::EncodableList;
using toolkit::EncodableMap;
using toolkit::EncodableValue;

// One value and what each of the three number readers should make of it.
struct NumberCase {
  const char* name;
  EncodableValue value;
  double asDouble;  // NaN for "the fallback"
  // Expected toInt result, which rounds halves away from zero: 2.5 gives 3, -2.5 gives -3, and 3.9
  // gives 4.
  int64_t asInt;
  // Expected streamInt result, which truncates toward zero: 2.5 gives 2, -2.5 gives -2, and 3.9
  // gives 3.
  int64_t asStreamInt;
};

// Names the row in test output (the row holds padding bytes).
void PrintTo(const NumberCase& row, std::ostream* out) {
  *out << row.name;
}

class NumberCoercion : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberCoercion, followsTheRecordRules) {
  const NumberCase& c = GetParam();
  // The pointer form lets a null pointer stand for a missing key.
  double d = fields::toDouble(&c.value);
  // NaN never equals itself, so NaN rows are checked with isnan.
  if (std::isnan(c.asDouble))
    EXPECT_TRUE(std::isnan(d)) << d;
  else
    EXPECT_EQ(d, c.asDouble);
  // Rows holding a double are left out. This checks only that a non-number falls back to 7.5 and
  // an int64 keeps its value.
  if (!c.value.is<double>()) {
    EXPECT_EQ(fields::toDouble(&c.value, 7.5), std::isnan(c.asDouble) ? 7.5 : c.asDouble);
  }
  // Non-numbers and NaN read as 0, and 1e300 saturates at INT64_MAX in both integer readers.
  EXPECT_EQ(fields::toInt(&c.value), c.asInt);
  EXPECT_EQ(fields::streamInt(&c.value), c.asStreamInt);
}

const double kNaN = std::nan("");

// Text "12" is not parsed, and bool and list are not numbers. All three read as the fallback and
// 0, just like null.
INSTANTIATE_TEST_SUITE_P(Records, NumberCoercion,
                         ::testing::Values(NumberCase{"double", 2.5, 2.5, 3, 2},
                                           NumberCase{"negHalf", -2.5, -2.5, -3, -2},
                                           NumberCase{"seq", 3.9, 3.9, 4, 3},
                                           NumberCase{"int", int64_t{12}, 12.0, 12, 12},
                                           NumberCase{"text", "12", kNaN, 0, 0},
                                           NumberCase{"null", nullptr, kNaN, 0, 0},
                                           NumberCase{"bool", true, kNaN, 0, 0},
                                           NumberCase{"list", EncodableList{1}, kNaN, 0, 0},
                                           NumberCase{"nan", kNaN, kNaN, 0, 0},
                                           NumberCase{"huge", 1e300, 1e300, INT64_MAX, INT64_MAX}),
                         [](const auto& info) { return info.param.name; });

// An absent value reads like a non-number: NaN, the given fallback, or 0.
TEST(NumberCoercion, absentValueGivesTheFallback) {
  EXPECT_TRUE(std::isnan(fields::toDouble(nullptr)));
  EXPECT_EQ(fields::toDouble(nullptr, 4.0), 4.0);
  EXPECT_EQ(fields::toInt(nullptr), 0);
}

TEST(TextFields, trimmingKnowsUnicodeSpaces) {
  // Trimming strips U+3000, U+00A0 and tab as well as ASCII spaces, and isBlank treats an em space
  // as blank.
  EXPECT_EQ(fields::trimmed("\u3000 word\u00A0\t"), "word");
  EXPECT_TRUE(fields::isBlank("  \u2003"));
  EXPECT_FALSE(fields::isBlank(" x "));
}

TEST(TranslationEntry, readsTextFieldsWithDefaults) {
  // fromMap keeps text exactly as given, so " run " is not trimmed. Missing text fields become "",
  // and a null phonetic becomes an absent value.
  auto entry = TranslationEntry::fromMap(EncodableMap{{"headword", " run "},
                                                      {"meaning", "to move fast"},
                                                      {"phonetic", nullptr},
                                                      {"pronunciationUrl", "http://x/a.wav"}});
  EXPECT_EQ(entry.headword, " run ");
  EXPECT_EQ(entry.meaning, "to move fast");
  EXPECT_EQ(entry.partOfSpeech, "");
  EXPECT_EQ(entry.sentenceTranslation, "");
  EXPECT_FALSE(entry.phonetic);
  EXPECT_EQ(entry.pronunciationUrl, "http://x/a.wav");

  // withPronunciation returns a copy with both phonetic and pronunciationUrl replaced, so nullopt
  // clears the URL while the other fields carry over.
  auto updated = entry.withPronunciation("/rʌn/", std::nullopt);
  EXPECT_EQ(updated.phonetic, "/rʌn/");
  EXPECT_FALSE(updated.pronunciationUrl);
  EXPECT_EQ(updated.headword, entry.headword);
  EXPECT_EQ(updated.meaning, entry.meaning);
}

// Every map here must fail its parse with a type error.
struct TypeErrorCase {
  const char* name;
  std::function<void()> parse;
};

// Names the row in test output (the row holds padding bytes).
void PrintTo(const TypeErrorCase& row, std::ostream* out) {
  *out << row.name;
}

class TypeErrors : public ::testing::TestWithParam<TypeErrorCase> {};

// One text field of the wrong type throws RecordTypeError out of the whole fromMap instead of
// being defaulted.
TEST_P(TypeErrors, abortTheWholeParse) {
  EXPECT_THROW(GetParam().parse(), RecordTypeError);
}

// Wraps an entry map in a result with a valid selected unit, so the only bad value is inside the
// entry.
EncodableMap resultWithEntry(EncodableMap entry) {
  return {{"selectedUnit", EncodableMap{{"text", "run"}}}, {"entry", std::move(entry)}};
}

INSTANTIATE_TEST_SUITE_P(
    Records, TypeErrors,
    ::testing::Values(TypeErrorCase{"entryPhoneticNumber",
                                    [] {
                                      // The entry's type error propagates out through
                                      // OcrResult::fromMap.
                                      OcrResult::fromMap(resultWithEntry({{"phonetic", 5}}), 0, 0);
                                    }},
                      TypeErrorCase{"entryHeadwordList",
                                    [] {
                                      TranslationEntry::fromMap({{"headword", EncodableList{}}});
                                    }},
                      TypeErrorCase{"resultErrorNumber",
                                    [] {
                                      OcrResult::fromMap({{"error", 1}}, 0, 0);
                                    }},
                      TypeErrorCase{"resultSelectionReasonBool",
                                    [] {
                                      OcrResult::fromMap({{"selectionReason", false}}, 0, 0);
                                    }},
                      TypeErrorCase{"resultProviderNumber",
                                    [] {
                                      OcrResult::fromMap({{"translatorModel", 2.0}}, 0, 0);
                                    }},
                      TypeErrorCase{"unitTextNumber",
                                    [] {
                                      SelectedUnit::fromMap({{"text", 1}});
                                    }},
                      TypeErrorCase{"unitTargetLangMap",
                                    [] {
                                      SelectedUnit::fromMap({{"targetLang", EncodableMap{}}});
                                    }},
                      TypeErrorCase{"unitBoundingBoxText",
                                    [] {
                                      // A bounding box given as text fails, while a null bounding
                                      // box is accepted in the hasSelection test below.
                                      SelectedUnit::fromMap({{"boundingBox", "0,0,1,1"}});
                                    }},
                      TypeErrorCase{"pronunciationPhoneticNumber",
                                    [] {
                                      PronunciationResult::fromMap({{"phonetic", 1}});
                                    }},
                      TypeErrorCase{"pronunciationLookupTextBool",
                                    [] {
                                      PronunciationResult::fromMap({{"lookupText", true}});
                                    }},
                      TypeErrorCase{"hotKeySourceNumber",
                                    [] {
                                      HotKeyEvent::fromMap({{"source", 3}});
                                    }}),
    [](const auto& info) { return info.param.name; });

// A selected unit or entry that is not a map is treated as absent. This differs from a wrong-typed
// text field, which raises a type error.
TEST(OcrResult, nonObjectUnitOrEntryIsAbsentNotAnError) {
  auto result = OcrResult::fromMap({{"selectedUnit", "run"}, {"entry", "run"}}, 1, 2);
  EXPECT_FALSE(result.selectedUnit);
  EXPECT_FALSE(result.entry);
  EXPECT_FALSE(result.hasSelection());
  EXPECT_FALSE(result.error);
}

TEST(OcrResult, hasSelectionNeedsNonBlankUnitTextAndAnEntry) {
  // Text "x" for confidence and "12" for mouseX do not throw, because number fields fall back
  // instead of failing.
  auto full = OcrResult::fromMap(
      {{"selectedUnit",
        EncodableMap{{"text", "run"}, {"boundingBox", nullptr}, {"confidence", "x"}}},
       {"entry", EncodableMap{{"headword", "run"}}},
       {"error", nullptr},
       {"mouseX", "12"}},
      1, 2);
  EXPECT_TRUE(full.hasSelection());
  // Whitespace-only unit text means no selection, even though an entry map exists.
  auto blank = OcrResult::fromMap(
      {{"selectedUnit", EncodableMap{{"text", "   "}}}, {"entry", EncodableMap{}}}, 1, 2);
  EXPECT_FALSE(blank.hasSelection());
  auto noEntry = OcrResult::fromMap({{"selectedUnit", EncodableMap{{"text", "run"}}}}, 1, 2);
  EXPECT_FALSE(noEntry.hasSelection());
  // A text error is kept as given.
  auto withError = OcrResult::fromMap({{"error", "ocr_failed"}}, 1, 2);
  EXPECT_EQ(withError.error, "ocr_failed");
}

TEST(PronunciationResult, keepsOnlyTheUrl) {
  // Only the URL is kept, and it is absent when the key is missing; lookupText is dropped.
  EXPECT_EQ(PronunciationResult::fromMap({{"lookupText", "run"}, {"pronunciationUrl", "u"}})
                .pronunciationUrl,
            "u");
  EXPECT_FALSE(PronunciationResult::fromMap({}).pronunciationUrl);
}

TEST(NativeCapture, readsBytesFromBytesOrIntegerLists) {
  // Bytes are copied as they are and an integer hotspot becomes a double. mouseX given as text
  // reads as NaN, the same as the missing mouseY.
  auto fromBytes = NativeCapture::fromMap({{"imageBytes", EncodableBytes{1, 2, 3}},
                                           {"hotspotX", int64_t{240}},
                                           {"hotspotY", 37.25},
                                           {"mouseX", "1"},
                                           {"captureMs", 2.5}});
  EXPECT_EQ(fromBytes.imageBytes, (EncodableBytes{1, 2, 3}));
  EXPECT_EQ(fromBytes.hotspotX, 240.0);
  EXPECT_EQ(fromBytes.hotspotY, 37.25);
  EXPECT_TRUE(std::isnan(fromBytes.mouseX));
  EXPECT_TRUE(std::isnan(fromBytes.mouseY));

  // List items keep their low eight bits: 256 gives 0, -1 gives 255, 3.0 gives 3, and the text "x"
  // gives 0.
  auto fromList = NativeCapture::fromMap(
      {{"imageBytes", EncodableList{int64_t{255}, int64_t{256}, int64_t{-1}, 3.0, "x"}}});
  EXPECT_EQ(fromList.imageBytes, (EncodableBytes{255, 0, 255, 3, 0}));

  // A missing image, or one given as text, leaves the bytes empty.
  EXPECT_TRUE(NativeCapture::fromMap({}).imageBytes.empty());
  EXPECT_TRUE(NativeCapture::fromMap({{"imageBytes", "png"}}).imageBytes.empty());
}

TEST(HotKeyEvent, defaultsToHotkeySourceAndNaNPointer) {
  // With no source the source is "hotkey" and both pointer coordinates are NaN.
  auto event = HotKeyEvent::fromMap({});
  EXPECT_EQ(event.source, "hotkey");
  EXPECT_TRUE(std::isnan(event.mouseX));
  EXPECT_TRUE(std::isnan(event.mouseY));
  EXPECT_FALSE(event.isRecordCase());
  // Source "record_case" makes isRecordCase true, and an integer mouseX reads as a double.
  auto record = HotKeyEvent::fromMap({{"source", "record_case"}, {"mouseX", int64_t{5}}});
  EXPECT_TRUE(record.isRecordCase());
  EXPECT_EQ(record.mouseX, 5.0);
  // A null source also falls back to "hotkey".
  EXPECT_EQ(HotKeyEvent::fromMap({{"source", nullptr}}).source, "hotkey");
}

TEST(OverlayDismissEvent, blankOrNonTextReasonIsUnknown) {
  // A blank, non-text or missing reason becomes "unknown", while a non-blank reason is kept
  // untrimmed.
  EXPECT_EQ(OverlayDismissEvent::fromMap({{"reason", "  "}}).reason, "unknown");
  EXPECT_EQ(OverlayDismissEvent::fromMap({{"reason", 4}}).reason, "unknown");
  EXPECT_EQ(OverlayDismissEvent::fromMap({}).reason, "unknown");
  EXPECT_EQ(OverlayDismissEvent::fromMap({{"reason", " escape "}}).reason, " escape ");
}

}  // namespace
}  // namespace zendra::ui
