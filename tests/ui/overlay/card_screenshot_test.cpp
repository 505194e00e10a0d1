// Renders every face of the card to a PNG under the build tree (screenshots/card_<face>.png)
// so a person can look at them, and checks the pictures have the card's shape.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "tests/ui/overlay/card_test_support.h"
#include "ui/overlay/lookup_card.h"
#include "ui/overlay/lookup_overlay_view.h"

namespace zendra::ui {
namespace {

// One face to render: bottom is passed to setAnchoredAtBottom, and hover, when set, names the
// child widget that the pointer is moved onto before capture.
struct FaceCase {
  const char* name;
  CardContent content;
  bool bottom = false;
  const char* hover = nullptr;  // object name of the part the pointer rests on
};

// Each case's name becomes part of its PNG file name, so names must stay unique and usable in a
// path.
std::vector<FaceCase> faceCases() {
  std::vector<FaceCase> cases;
  CardContent loading;
  loading.face = CardFace::Loading;
  cases.push_back({"loading", loading});

  CardContent streaming;
  streaming.face = CardFace::Streaming;
  streaming.headword = QStringLiteral("serendipity");
  streaming.phonetic = QStringLiteral("/ˌsɛrənˈdɪpɪti/");
  streaming.partOfSpeech = QStringLiteral("noun");
  streaming.meaning = QStringLiteral("The occurrence and development of events by chance");
  cases.push_back({"streaming", streaming});

  cases.push_back({"success", testing::successContent()});
  cases.push_back(
      {"success_pronounce_hover", testing::successContent(), false, "lookup-pronunciation-button"});

  // Phonetic and URL are cleared while loading is set, so the header shows the loading placeholder
  // in place of the pronunciation button.
  CardContent loadingPronunciation = testing::successContent();
  loadingPronunciation.headword = QStringLiteral("ephemeral");
  loadingPronunciation.phonetic.clear();
  loadingPronunciation.pronunciationUrl.clear();
  loadingPronunciation.pronunciationLoading = true;
  loadingPronunciation.partOfSpeech = QStringLiteral("adjective");
  loadingPronunciation.meaning = QStringLiteral("Lasting for a very short time.");
  loadingPronunciation.sentence = QStringLiteral("Fashions are ephemeral.");
  loadingPronunciation.sentenceTranslation = QStringLiteral("时尚是短暂的。");
  cases.push_back({"success_pronunciation_loading", loadingPronunciation});

  // This headword and phonetic stack at the 316-point header width, as the layout test checks.
  CardContent stacked = testing::successContent();
  stacked.headword = QStringLiteral("incomprehensibilities");
  stacked.phonetic = QStringLiteral("/ˌɪnkɒmprɪˌhɛnsəˈbɪlɪtiz/");
  stacked.meaning = QStringLiteral("Things that cannot be understood.");
  stacked.sentence.clear();
  cases.push_back({"success_stacked", stacked});

  // The meaning is long enough to overflow the card, and the case is anchored at the bottom, so
  // the scroll fade has content below it.
  CardContent longEntry = testing::successContent();
  longEntry.headword = QStringLiteral("run");
  longEntry.phonetic = QStringLiteral("/rʌn/");
  longEntry.partOfSpeech = QStringLiteral("verb");
  longEntry.meaning = QStringLiteral(
      "Move at a speed faster than a walk, never having both or all the feet on the ground at "
      "the same time. Also: pass or cause to pass quickly or smoothly in a particular "
      "direction; be in charge of; manage; continue, operate, or proceed in a particular way. "
      "To be a candidate in an election; to extend or continue for a particular distance or "
      "period of time; to flow or cause to flow. Of a machine: to be operating or working. Of a "
      "play or show: to be staged or presented, especially over a long period. Of a liquid: to "
      "flow in a stream; of colours in fabric: to spread when the fabric is washed; of a "
      "stocking: to unravel from a snagged thread. Of a newspaper: to print or publish a story; "
      "of software: to be executed.");
  longEntry.sentence = QStringLiteral("She ran across the road to catch the last bus home.");
  longEntry.sentenceTranslation = QStringLiteral("她跑过马路去赶回家的末班车。");
  cases.push_back({"success_scrolling", longEntry, true});

  CardContent noWord;
  noWord.face = CardFace::NoWord;
  cases.push_back({"no_word", noWord});
  cases.push_back({"no_word_close_hover", noWord, false, "lookup-close-button-region"});

  CardContent error;
  error.face = CardFace::Error;
  error.errorMessage = QStringLiteral("Screen recording permission needed");
  cases.push_back({"error", error});
  return cases;
}

TEST(CardScreenshotTest, EveryFaceRendersToAPng) {
  ASSERT_TRUE(testing::loadCardFonts());
  const QString dir = qEnvironmentVariable("ZENDRA_TEST_BINARY_DIR") + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(dir));
  for (const FaceCase& face : faceCases()) {
    SCOPED_TRACE(face.name);
    LookupOverlayView view;
    view.resize(484, 580);
    view.setAnchoredAtBottom(face.bottom);
    view.setContent(face.content);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    if (face.hover) {
      QWidget* part = view.findChild<QWidget*>(QString::fromLatin1(face.hover));
      ASSERT_NE(part, nullptr);
      // The hover target's centre is mapped into the view's coordinates, because mouseMove takes a
      // position within the window.
      QTest::mouseMove(view.windowHandle(), part->mapTo(&view, part->rect().center()));
    }
    // Loading waits 500 ms and the other faces 300 ms, so that animations stop before the picture
    // is taken.
    QTest::qWait(face.content.face == CardFace::Loading ? 500 : 300);  // animations settle

    // The panel is transparent: show it on a light desktop-like backdrop.
    const qreal scale = 2;
    // The image is twice the view's size, and its device pixel ratio of 2 keeps painting in
    // logical points; every pixel lookup below therefore multiplies by scale.
    QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(0xE9, 0xEC, 0xEF));
    {
      QPainter painter(&image);
      // Only DrawChildren is passed, without the window background, so the transparent parts of
      // the panel keep the backdrop colour.
      view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QString path = dir + "/card_" + QString::fromLatin1(face.name) + ".png";
    ASSERT_TRUE(image.save(path)) << path.toStdString();

    // The card is white inside and leaves its rounded corners to the backdrop.
    const QRect card = view.card()->geometry();
    EXPECT_EQ(image.pixelColor(int((card.left() + 4) * scale), int(card.center().y() * scale)),
              QColor(Qt::white));
    const QColor corner =
        image.pixelColor(int((card.left() + 1) * scale), int((card.top() + 1) * scale));
    EXPECT_NE(corner, QColor(Qt::white));
    // The shadow darkens the backdrop just below the card.
    const QColor below =
        image.pixelColor(int(card.center().x() * scale), int((card.bottom() + 6) * scale));
    EXPECT_LT(below.lightness(), QColor(0xE9, 0xEC, 0xEF).lightness());
  }
}

}  // namespace
}  // namespace zendra::ui
