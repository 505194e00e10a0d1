// Word picking: which recognised word lies under the hotspot, and what counts as a word.
#include "service/word_picker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zendra::service {
namespace {

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isJoiner(char c) {
  return c == '\'' || c == '-';
}

// Distance from a point to a box; 0 inside. The tolerance lets a pointer resting on the
// gap between a word and its neighbour line still count as inside.
double distanceTo(const WordBox& box, double x, double y, double verticalWeight) {
  constexpr double kTolerance = 2;
  const double dx =
      std::max({box.left - kTolerance - x, 0.0, x - (box.left + box.width + kTolerance)});
  const double dy =
      std::max({box.top - kTolerance - y, 0.0, y - (box.top + box.height + kTolerance)});
  return std::hypot(dx, dy * verticalWeight);
}

}  // namespace

std::optional<std::string> cleanWord(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // U+2019 and U+2018 (typographic apostrophes) read as a plain apostrophe.
    if (raw.compare(i, 3, "\xE2\x80\x99") == 0 || raw.compare(i, 3, "\xE2\x80\x98") == 0) {
      text += '\'';
      i += 2;
    } else {
      text += raw[i];
    }
  }
  auto first = std::find_if(text.begin(), text.end(), isLetter);
  auto last = std::find_if(text.rbegin(), text.rend(), isLetter).base();
  if (first == text.end()) return std::nullopt;
  std::string word(first, last);
  if (word.size() > 64) return std::nullopt;
  for (size_t i = 0; i < word.size(); ++i) {
    if (isLetter(word[i])) continue;
    if (!isJoiner(word[i]) || isJoiner(word[i + 1])) return std::nullopt;  // word ends in a letter
  }
  return word;
}

std::optional<PickedWord> pickWord(const std::vector<WordBox>& words, double x, double y,
                                   double maxDistance) {
  const WordBox* containing = nullptr;
  const WordBox* nearest = nullptr;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (const auto& box : words) {
    if (!cleanWord(box.text)) continue;
    if (distanceTo(box, x, y, 1) == 0) {
      if (!containing || box.width * box.height < containing->width * containing->height)
        containing = &box;
      continue;
    }
    const double d = distanceTo(box, x, y, 2);
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = &box;
    }
  }
  if (containing) return PickedWord{*cleanWord(containing->text), *containing, "contains_hotspot"};
  if (nearest && nearestDistance <= maxDistance)
    return PickedWord{*cleanWord(nearest->text), *nearest, "nearest_word"};
  return std::nullopt;
}

}  // namespace zendra::service
