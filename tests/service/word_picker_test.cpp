// Word picking: what counts as a word, and which box the hotspot selects.
#include "service/word_picker.h"

#include <gtest/gtest.h>

namespace zendra::service {
namespace {

TEST(CleanWord, KeepsWordsAndStripsWhatSurroundsThem) {
  const struct {
    std::string raw;
    std::optional<std::string> word;
  } cases[] = {
      {"apple", "apple"},
      {"Apple,", "Apple"},
      {"(well-known)", "well-known"},
      {"\xE2\x80\x9C"
       "don\xE2\x80\x99t,"
       "\xE2\x80\x9D",
       "don't"},
      {"children's.", "children's"},
      {"'quoted'", "quoted"},
      {"--", std::nullopt},
      {"1984", std::nullopt},
      {"co--op", std::nullopt},
      {"a/b", std::nullopt},
      {"na\xC3\xAFve", std::nullopt},
      {"$(rm -rf ~)", std::nullopt},
      {std::string(65, 'a'), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanWord(c.raw), c.word) << c.raw;
}

TEST(PickWord, ChoosesTheBoxUnderTheHotspotOrTheNearestOnTheLine) {
  // Two lines of text: "The quick fox" at y 10..30 and "jumps high" at y 40..60.
  const std::vector<WordBox> words{
      {"The", 0, 10, 30, 20, 95},   {"quick", 40, 10, 50, 20, 95}, {"fox.", 100, 10, 35, 20, 95},
      {"jumps", 0, 40, 50, 20, 95}, {"high", 60, 40, 40, 20, 95},  {"--", 140, 10, 20, 20, 95},
  };
  const struct {
    double x, y;
    std::optional<std::string> word;
    const char* reason;
  } cases[] = {
      {60, 20, "quick", "contains_hotspot"},
      {91, 20, "quick", "contains_hotspot"},  // within the 2-pixel tolerance
      {117, 25, "fox", "contains_hotspot"},
      {96, 20, "fox", "nearest_word"},   // in the gap between "quick" and "fox", nearer "fox"
      {150, 20, "fox", "nearest_word"},  // over "--", which is no word
      {120, 35, "fox", "nearest_word"},  // between the lines, straight below "fox"
      {300, 20, std::nullopt, ""},       // too far from everything
  };
  for (const auto& c : cases) {
    auto picked = pickWord(words, c.x, c.y);
    ASSERT_EQ(picked.has_value(), c.word.has_value()) << c.x << "," << c.y;
    if (!picked) continue;
    EXPECT_EQ(picked->text, *c.word) << c.x << "," << c.y;
    EXPECT_EQ(picked->reason, c.reason) << c.x << "," << c.y;
  }
  EXPECT_FALSE(pickWord({}, 10, 10));
}

TEST(PickWord, PrefersTheSmallestOfOverlappingBoxes) {
  const std::vector<WordBox> words{{"overlapping", 0, 0, 200, 40, 90},
                                   {"inner", 50, 10, 40, 20, 90}};
  EXPECT_EQ(pickWord(words, 60, 20)->text, "inner");
}

}  // namespace
}  // namespace zendra::service
