// Word picking: which recognised word lies under the hotspot, and what counts as a word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendra::service {

// One word as the recogniser found it, in image pixels of the uploaded capture.
struct WordBox {
  std::string text;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  float confidence = 0;  // 0..100
};

struct PickedWord {
  std::string text;    // the cleaned word, e.g. "don't" from "“don’t,”"
  WordBox box;         // the box as recognised, with its raw text
  std::string reason;  // "contains_hotspot" or "nearest_word"
};

// The word inside `raw`: surrounding punctuation removed, a typographic apostrophe made
// plain; nothing when what remains is not made of ASCII letters with inner apostrophes or
// hyphens (at least one letter, at most 64 characters). Only such text ever reaches a
// dictionary or a speech process.
std::optional<std::string> cleanWord(std::string_view raw);

// The word whose box contains (x, y), the smallest when several do; otherwise the nearest one
// within `maxDistance` pixels, where vertical distance counts double so that a word on the same
// line wins over one on the line above. Boxes whose text is not a word are never chosen.
std::optional<PickedWord> pickWord(const std::vector<WordBox>& words, double x, double y,
                                   double maxDistance = 48);

}  // namespace zendra::service
