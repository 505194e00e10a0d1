// The card's display rules without widgets: header placement by measuring, the scroll-fade
// rule, and what the result and message faces show.
#include "ui/overlay/card_layout.h"

#include <gtest/gtest.h>

#include "tests/ui/overlay/card_test_support.h"

namespace zendra::ui {
namespace {

using cardstyle::kHeaderWidth;

// The fixture's SetUp loads the bundled fonts and asserts that Geist is present, because every
// width measured below depends on that font; a fatal failure in SetUp means the test body does not
// run.
class CardLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::loadCardFonts()) << "Geist is not bundled"; }
};

TEST_F(CardLayoutTest, HeaderWidthIsTheCardLessInsetsAndCloseButtonRoom) {
  EXPECT_DOUBLE_EQ(kHeaderWidth, 316);
}

// One row of the header table; buttonRoom is the part of the needed width that the pronunciation
// button adds, and it is 0 when no button is shown.
struct HeaderCase {
  const char* name;
  QString headword;
  QString phonetic;
  bool loading;
  QString url;
  HeaderPlacement placement;
  bool showsButton;
  double buttonRoom;  // 8 + 26, 26 or 0 in the needed width
};

// Each case rebuilds the expected width from the two measured text widths. Example: a headword
// measuring 60 with a phonetic measuring 50 and a button plus gap needs 11 + 60 + 50 + 34 = 155;
// inline, the phonetic row then gets 316 - 11 - 60 = 245.
TEST_F(CardLayoutTest, HeaderPlacementAt316Points) {
  const QString url = QStringLiteral("https://example.test/a.wav");
  const HeaderCase cases[] = {
      {"short word, phonetic and button fit", "apple", "/ˈæp.əl/", false, url,
       HeaderPlacement::Inline, true, 8 + 26},
      {"a headword that fills the line stacks", "incomprehensibilities",
       "/ˌɪnkɒmprɪˌhɛnsəˈbɪlɪtiz/", false, url, HeaderPlacement::Stacked, true, 8 + 26},
      {"button alone, no gap", "apple", "", false, url, HeaderPlacement::Inline, true, 26},
      {"loading placeholder alone", "apple", "", true, "", HeaderPlacement::Inline, true, 26},
      {"phonetic alone", "apple", "/ˈæp.əl/", false, "", HeaderPlacement::Inline, false, 0},
      {"nothing but the headword", "apple", "", false, "", HeaderPlacement::HeadwordOnly, false, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HeaderLayout layout =
        measureResultHeaderLayout(c.headword, c.phonetic, c.loading, c.url, kHeaderWidth);
    EXPECT_EQ(layout.placement, c.placement);
    EXPECT_EQ(layout.showsButton, c.showsButton);
    // The width fields are not checked for the headword-only placement, so those cases stop after
    // the placement and button checks.
    if (c.placement == HeaderPlacement::HeadwordOnly) continue;
    const double headword = measureSingleLineTextWidth(c.headword, cardstyle::headwordStyle());
    const double phonetic = measureSingleLineTextWidth(c.phonetic, cardstyle::phoneticStyle());
    EXPECT_GT(headword, 0);
    EXPECT_DOUBLE_EQ(layout.needed, 11 + headword + phonetic + c.buttonRoom);
    // Inline, the phonetic row gets only what is left beside the headword; stacked, it gets the
    // whole header width.
    EXPECT_DOUBLE_EQ(layout.phoneticRowWidth, c.placement == HeaderPlacement::Inline
                                                  ? kHeaderWidth - 11 - headword
                                                  : kHeaderWidth);
  }
}

// The need is measured at a roomy width of 1000 first. Exactly that need still fits inline, and
// 0.01 less stacks, so the rule is inline when width >= needed.
TEST_F(CardLayoutTest, HeaderStacksOnlyWhenTheWidthFallsShortOfTheNeed) {
  const QString url = QStringLiteral("https://example.test/a.wav");
  const double needed = measureResultHeaderLayout("lookup", "/ˈlʊk.ʌp/", false, url, 1000).needed;
  EXPECT_EQ(measureResultHeaderLayout("lookup", "/ˈlʊk.ʌp/", false, url, needed).placement,
            HeaderPlacement::Inline);
  EXPECT_EQ(measureResultHeaderLayout("lookup", "/ˈlʊk.ʌp/", false, url, needed - 0.01).placement,
            HeaderPlacement::Stacked);
}

TEST_F(CardLayoutTest, SingleLineWidthGrowsWithTextAndIsZeroWhenEmpty) {
  EXPECT_EQ(measureSingleLineTextWidth("", cardstyle::headwordStyle()), 0);
  const double word = measureSingleLineTextWidth("word", cardstyle::headwordStyle());
  // The bound is 1.9 times rather than exactly twice, which leaves room for rounding and kerning
  // in the measurement.
  EXPECT_GT(measureSingleLineTextWidth("wordword", cardstyle::headwordStyle()), 1.9 * word);
  // The headword style (24, semibold) is wider than the phonetic style (14, regular).
  EXPECT_GT(word, measureSingleLineTextWidth("word", cardstyle::phoneticStyle()));
}

// The fade shows when maxExtent - offset > 2. For example, 100 - 97.9 = 2.1 shows it, while 100 -
// 98 = 2 and 3 - 1 = 2 hide it, and 2.5 - 0 shows it.
TEST(CardFadeRule, ShowsOnlyWhenMoreThanTwoPointsRemainBelow) {
  struct Case {
    double maxExtent, offset;
    bool shown;
  } cases[] = {
      {0, 0, false},     {2, 0, false},    {2.5, 0, true},    {100, 0, true},
      {100, 97.9, true}, {100, 98, false}, {100, 100, false}, {3, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scrollFadeVisible(c.maxExtent, c.offset), c.shown)
        << "max " << c.maxExtent << " offset " << c.offset;
  }
}

// A blank meaning becomes empty while streaming and becomes the fallback text only on the success
// face; a non-blank meaning is kept with its spaces.
TEST(CardResultModel, MeaningFallsBackOnlyInTheFinalFace) {
  CardContent content = testing::successContent();
  content.meaning = QStringLiteral("   ");
  content.face = CardFace::Streaming;
  EXPECT_EQ(resultTitleModel(content).meaning, QString());
  content.face = CardFace::Success;
  EXPECT_EQ(resultTitleModel(content).meaning, QStringLiteral("No clear standalone meaning"));
  content.meaning = QStringLiteral(" kept as given ");
  EXPECT_EQ(resultTitleModel(content).meaning, QStringLiteral(" kept as given "));
}

// The sentence is trimmed before it is compared with the headword; when they match, the sentence
// is hidden and its translation is cleared, and otherwise the trimmed sentence is shown.
TEST(CardResultModel, SentenceEqualToTheHeadwordIsHiddenWithItsTranslation) {
  CardContent content = testing::successContent();
  content.sentence = QStringLiteral("  serendipity ");
  const ResultTitleModel hidden = resultTitleModel(content);
  EXPECT_FALSE(hidden.showsSentence);
  EXPECT_TRUE(hidden.sentenceTranslation.isEmpty());
  content.sentence = QStringLiteral("  A sentence. ");
  const ResultTitleModel shown = resultTitleModel(content);
  EXPECT_TRUE(shown.showsSentence);
  EXPECT_EQ(shown.sentence, QStringLiteral("A sentence."));
}

// With no headword set, the headword comes from selectedText. The phonetic is trimmed, a blank URL
// becomes empty, and the phonetic row is wanted when a phonetic exists or pronunciation is
// loading.
TEST(CardResultModel, HeadwordPhoneticAndUrlRules) {
  CardContent content;
  content.face = CardFace::Success;
  content.selectedText = QStringLiteral("recognised");
  content.phonetic = QStringLiteral("  /rɪˈkɒɡ/ ");
  content.pronunciationUrl = QStringLiteral("   ");
  ResultTitleModel model = resultTitleModel(content);
  EXPECT_EQ(model.headword, QStringLiteral("recognised"));
  EXPECT_EQ(model.phonetic, QStringLiteral("/rɪˈkɒɡ/"));
  EXPECT_TRUE(model.pronunciationUrl.isEmpty());
  EXPECT_TRUE(model.wantsPhoneticRow);
  content.phonetic.clear();
  EXPECT_FALSE(resultTitleModel(content).wantsPhoneticRow);
  content.pronunciationLoading = true;
  EXPECT_TRUE(resultTitleModel(content).wantsPhoneticRow);
}

// messageModel answers nothing for the success face; for the error face, an empty errorMessage
// gives "Unknown error" as the detail.
TEST(CardMessageModel, FacesAndTheirTexts) {
  CardContent content;
  content.face = CardFace::NoWord;
  EXPECT_EQ(messageModel(content)->title, QStringLiteral("No word detected"));
  EXPECT_EQ(messageModel(content)->detail, QStringLiteral("Move closer to an English word"));
  content.face = CardFace::Error;
  EXPECT_EQ(messageModel(content)->title, QStringLiteral("Unable to look up"));
  EXPECT_EQ(messageModel(content)->detail, QStringLiteral("Unknown error"));
  content.errorMessage = QStringLiteral("Screen capture failed");
  EXPECT_EQ(messageModel(content)->detail, QStringLiteral("Screen capture failed"));
  content.face = CardFace::Success;
  EXPECT_FALSE(messageModel(content).has_value());
}

}  // namespace
}  // namespace zendra::ui
