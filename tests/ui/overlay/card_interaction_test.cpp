// The card on screen: drag exclusion and drag start, Escape, the buttons, the fade on a real
// scrolling body, the card's height and its placement by the anchor.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "tests/support/coro.h"
#include "tests/ui/overlay/card_test_support.h"
#include "ui/overlay/card_buttons.h"
#include "ui/overlay/loading_skeleton.h"
#include "ui/overlay/lookup_card.h"
#include "ui/overlay/lookup_overlay_view.h"
#include "ui/overlay/overlay_drag_exclusion.h"
#include "ui/overlay/result_face.h"
#include "ui/overlay/selectable_text.h"

namespace zendra::ui {
namespace {

// Tests the view on its own, without an App or host; the signal spies count the requests it emits.
class CardInteractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::loadCardFonts());
    view_.resize(484, 580);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
  }

  // Presses (and releases) `button` at `point` of `widget`, delivered through the window as a
  // real press is, so it reaches whatever lies on top there.
  void press(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton) {
    // Sent through the window, so overlapping children receive the press as they would a real one.
    const QPoint at = widget->mapTo(&view_, point);
    QTest::mousePress(view_.windowHandle(), button, {}, at);
    QTest::mouseRelease(view_.windowHandle(), button, {}, at);
  }
  void pressCentre(QWidget* widget) { press(widget, widget->rect().center()); }

  template <class W>
  W* find(const char* name) {
    W* found = view_.findChild<W*>(QString::fromLatin1(name));
    // A missing child fails the test with its name, but the call still returns null instead of
    // stopping.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  LookupOverlayView view_;
  // The spies are declared after view_ because they connect to its signals during construction.
  QSignalSpy drags_{&view_, &LookupOverlayView::dragRequested};
  QSignalSpy closes_{&view_, &LookupOverlayView::closeRequested};
  QSignalSpy escapes_{&view_, &LookupOverlayView::escapeRequested};
  QSignalSpy plays_{&view_, &LookupOverlayView::pronunciationRequested};
};

TEST_F(CardInteractionTest, PressesOnTextAndButtonsStartNoDrag) {
  view_.setContent(testing::successContent());
  ResultFace* face = view_.card()->resultFace();
  ASSERT_NE(face, nullptr);
  QList<QWidget*> regions;
  // Three named regions, plus every visible selectable text on the result face.
  regions << find<QWidget>("lookup-phonetic-label") << find<QWidget>("lookup-pronunciation-button")
          << find<QWidget>("lookup-close-button-region");
  for (SelectableText* text : face->findChildren<SelectableText*>())
    if (text->isVisible()) regions << text;
  // The three named regions plus at least five texts make eight.
  ASSERT_GE(regions.size(), 8);  // + headword, part of speech, meaning, sentence, translation
  for (QWidget* region : regions) {
    SCOPED_TRACE(region->objectName().toStdString());
    // Each region gets a centre press; only the two buttons emit a signal.
    pressCentre(region);
  }
  EXPECT_EQ(drags_.count(), 0);
  EXPECT_EQ(closes_.count(), 1);  // the close button's click
  EXPECT_EQ(plays_.count(), 1);   // the pronunciation button's click
}

TEST_F(CardInteractionTest, PressOnThePronunciationPlaceholderStartsNoDrag) {
  CardContent content = testing::successContent();
  // With no URL and loading set, a skeleton stands where the pronunciation button would be.
  content.pronunciationUrl.clear();
  content.pronunciationLoading = true;
  view_.setContent(content);
  // The placeholder counts as an excluded region, just as the button does.
  pressCentre(find<QWidget>("lookup-pronunciation-skeleton"));
  EXPECT_EQ(drags_.count(), 0);
}

TEST_F(CardInteractionTest, PressesOnEmptyCardSpaceStartADrag) {
  view_.setContent(testing::successContent());
  LookupCard* card = view_.card();
  press(card, QPoint(6, card->height() / 2));  // the left inset
  press(card, QPoint(card->width() / 2, 8));   // the top inset
  ResultFace* face = card->resultFace();
  QWidget* body = face->scrollArea()->widget();
  auto texts = body->findChildren<SelectableText*>();
  // The 18 points between the meaning and the divider, inside the scrolling body.
  SelectableText* meaning = nullptr;
  for (SelectableText* text : texts)
    if (text->text() == testing::successContent().meaning) meaning = text;
  ASSERT_NE(meaning, nullptr);
  // The meaning is found by its text. bottom() + 9 lands halfway into the 18-point gap, on no
  // text.
  press(body, QPoint(40, meaning->geometry().bottom() + 9));
  // Each of the three presses on empty space starts one drag.
  EXPECT_EQ(drags_.count(), 3);
}

TEST_F(CardInteractionTest, PressOnTheLoadingSkeletonStartsADrag) {
  CardContent loading;
  loading.face = CardFace::Loading;
  view_.setContent(loading);
  // The loading skeleton is not excluded, so pressing it drags the card.
  pressCentre(find<QWidget>("lookup-loading-skeleton"));
  EXPECT_EQ(drags_.count(), 1);
}

TEST_F(CardInteractionTest, SecondaryButtonDoesNothing) {
  view_.setContent(testing::successContent());
  // A right press on empty card space starts no drag.
  press(view_.card(), QPoint(6, view_.card()->height() / 2), Qt::RightButton);
  pressCentre(find<QWidget>("lookup-close-button-region"));  // left click, for contrast
  // A right press on the pronunciation button plays nothing.
  press(find<QWidget>("lookup-pronunciation-button"), QPoint(13, 13), Qt::RightButton);
  EXPECT_EQ(drags_.count(), 0);
  EXPECT_EQ(plays_.count(), 0);
  EXPECT_EQ(closes_.count(), 1);
}

TEST_F(CardInteractionTest, ThePronunciationButtonPlaysTheTrimmedUrl) {
  CardContent content = testing::successContent();
  // The surrounding spaces and newline are trimmed before the signal carries the URL.
  content.pronunciationUrl = QStringLiteral("  https://example.test/a.wav \n");
  view_.setContent(content);
  pressCentre(find<QWidget>("lookup-pronunciation-button"));
  ASSERT_EQ(plays_.count(), 1);
  // This reads the first signal's first argument.
  EXPECT_EQ(plays_.at(0).at(0).toString(), QStringLiteral("https://example.test/a.wav"));
}

TEST_F(CardInteractionTest, ButtonsShowTheirPointerOverState) {
  view_.setContent(testing::successContent());
  auto* pronounce = find<HoverCircleButton>("lookup-pronunciation-button");
  auto* close = find<HoverCircleButton>("lookup-close-button-region");
  EXPECT_EQ(pronounce->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(close->accessibleName(), QStringLiteral("Close"));
  EXPECT_EQ(pronounce->accessibleName(), QStringLiteral("Pronounce"));
  // The pointer-over flag changes at once, while hoverProgress animates up to 1.
  QTest::mouseMove(view_.windowHandle(), pronounce->mapTo(&view_, QPoint(13, 13)));
  EXPECT_TRUE(pronounce->isPointerOver());
  EXPECT_TRUE(testing::waitUntil([&] { return pronounce->hoverProgress() == 1.0; }));
  // Leaving for the close button animates the pronunciation button back to 0.
  QTest::mouseMove(view_.windowHandle(), close->mapTo(&view_, QPoint(14, 14)));
  EXPECT_FALSE(pronounce->isPointerOver());
  EXPECT_TRUE(close->isPointerOver());
  EXPECT_TRUE(testing::waitUntil(
      [&] { return pronounce->hoverProgress() == 0.0 && close->hoverProgress() == 1.0; }));
}

TEST_F(CardInteractionTest, DraggingOverTextSelectsItInsteadOfMovingTheCard) {
  view_.setContent(testing::successContent());
  SelectableText* meaning = nullptr;
  for (SelectableText* text : view_.findChildren<SelectableText*>())
    if (text->text() == testing::successContent().meaning) meaning = text;
  ASSERT_NE(meaning, nullptr);
  // Drags along y = 10 from near the left edge to near the right edge, within the meaning's first
  // line.
  const QPoint from = meaning->mapTo(&view_, QPoint(1, 10));
  const QPoint to = meaning->mapTo(&view_, QPoint(meaning->width() - 2, 10));
  QTest::mousePress(view_.windowHandle(), Qt::LeftButton, {}, from);
  QTest::mouseMove(view_.windowHandle(), to);
  QTest::mouseRelease(view_.windowHandle(), Qt::LeftButton, {}, to);
  // The selection is a prefix of the meaning and longer than 20 characters, so the drag selected
  // text instead of moving the card.
  EXPECT_TRUE(testing::successContent().meaning.startsWith(meaning->selectedText()));
  EXPECT_GT(meaning->selectedText().size(), 20);
  EXPECT_EQ(drags_.count(), 0);
}

TEST_F(CardInteractionTest, EscapeClosesTheShownCardAndOtherKeysDoNothing) {
  QTest::keyClick(&view_, Qt::Key_Escape);  // no card drawn yet: nothing to close
  EXPECT_EQ(escapes_.count(), 0);
  view_.setContent(testing::successContent());
  QTest::keyClick(&view_, Qt::Key_A);
  QTest::keyClick(&view_, Qt::Key_Return);
  // Neither a key release nor an autorepeat press of Escape (the true argument marks autorepeat)
  // counts; only a fresh press does.
  QTest::keyRelease(&view_, Qt::Key_Escape);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(&view_, &repeat);
  EXPECT_EQ(escapes_.count(), 0);
  QTest::keyClick(&view_, Qt::Key_Escape);
  EXPECT_EQ(escapes_.count(), 1);
  // With a text focused (after selecting in it), Escape still reaches the card.
  auto* phonetic = find<SelectableText>("lookup-phonetic-label");
  // The Escape goes to the focused text but still emits the view's escape signal. closeRequested
  // stays at 0 because Escape is a separate signal.
  QTest::keyClick(phonetic, Qt::Key_Escape);
  EXPECT_EQ(escapes_.count(), 2);
  EXPECT_EQ(closes_.count(), 0);
}

TEST_F(CardInteractionTest, PlaceholderGivesWayWhenThePronunciationArrivesWithoutUrl) {
  CardContent content = testing::successContent();
  content.pronunciationUrl.clear();
  content.pronunciationLoading = true;
  view_.setContent(content);
  EXPECT_NE(view_.findChild<QWidget*>("lookup-pronunciation-skeleton"), nullptr);
  content.pronunciationLoading = false;
  // Updating without a reset, with loading off and no URL, removes both the skeleton and the
  // button, and the header falls back to inline.
  view_.setContent(content, false);
  EXPECT_EQ(view_.findChild<QWidget*>("lookup-pronunciation-skeleton"), nullptr);
  EXPECT_EQ(view_.findChild<QWidget*>("lookup-pronunciation-button"), nullptr);
  EXPECT_EQ(view_.card()->resultFace()->headerLayout().placement, HeaderPlacement::Inline);
}

TEST_F(CardInteractionTest, InlinePhoneticRowStartsElevenPointsAfterTheHeadword) {
  CardContent content = testing::successContent();
  content.headword = QStringLiteral("apple");
  content.phonetic = QStringLiteral("/ˈæp.əl/");
  view_.setContent(content);
  const HeaderLayout& header = view_.card()->resultFace()->headerLayout();
  ASSERT_EQ(header.placement, HeaderPlacement::Inline);
  auto* phonetic = find<QWidget>("lookup-phonetic-label");
  const QPoint rowStart = phonetic->parentWidget()->mapTo(view_.card()->resultFace(), QPoint());
  // The phonetic row starts 11 points after the headword's width, within 1 point.
  EXPECT_NEAR(rowStart.x(), header.headwordWidth + 11, 1.0);

  content.headword = QStringLiteral("incomprehensibilities");
  // A long headword forces the stacked placement. The row then sits at x 0 and y 30 + 6, where 30
  // matches the one-line headword height of 24 × 1.25 checked below.
  view_.setContent(content);
  ASSERT_EQ(view_.card()->resultFace()->headerLayout().placement, HeaderPlacement::Stacked);
  const QPoint stacked = phonetic->parentWidget()->mapTo(view_.card()->resultFace(), QPoint());
  EXPECT_EQ(stacked.x(), 0);
  EXPECT_EQ(stacked.y(), 30 + 6);
}

TEST_F(CardInteractionTest, FadeShowsOnlyWithMoreThanTwoPointsToScroll) {
  OverlayDragExclusionController registry;
  ResultFace face(&registry);
  face.show();  // a hidden scroll area does not follow its resizes
  CardContent content = testing::successContent();
  face.setModel(resultTitleModel(content));
  const int body = face.scrollArea()->widget()->height();
  const int header = face.scrollArea()->y();
  face.resize(356, header + body - 2);  // the body is exactly 2 points taller than its viewport
  EXPECT_EQ(face.scrollArea()->verticalScrollBar()->maximum(), 2);
  // At exactly 2 points of scroll the fade stays hidden; at 3 points it shows.
  EXPECT_FALSE(face.fade()->isShown());
  face.resize(356, header + body - 3);
  EXPECT_TRUE(face.fade()->isShown());
  face.scrollArea()->verticalScrollBar()->setValue(1);  // within 2 points of the end
  EXPECT_FALSE(face.fade()->isShown());
  // With 60 points to scroll at the top, the fade shows, and it lets presses pass through to the
  // text beneath.
  face.resize(356, header + body - 60);
  face.scrollArea()->verticalScrollBar()->setValue(0);
  EXPECT_TRUE(face.fade()->isShown());
  EXPECT_TRUE(face.fade()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(CardInteractionTest, CardHeightFollowsContentBetween139And500) {
  EXPECT_TRUE(std::isnan(view_.measureCardHeight()));  // idle: no card
  CardContent loading;
  loading.face = CardFace::Loading;
  view_.setContent(loading);
  // The loading and error faces both measure a fixed 139 points.
  EXPECT_EQ(view_.measureCardHeight(), 139);
  CardContent error;
  error.face = CardFace::Error;
  view_.setContent(error);
  EXPECT_EQ(view_.measureCardHeight(), 139);
  CardContent success = testing::successContent();
  view_.setContent(success);
  const double natural = view_.measureCardHeight();
  EXPECT_GT(natural, 139);
  EXPECT_LT(natural, 500);
  // The natural height is contentHeight rounded up, with 1e-6 of slack. For example, 250.0000001
  // gives ceil(249.9999991) = 250, not 251.
  EXPECT_EQ(natural, std::ceil(view_.card()->contentHeight() - 1e-6));
  // Six doublings make the meaning 64 times as long. The card then caps at 500, and the fade shows
  // because the body scrolls.
  for (int i = 0; i < 6; ++i) success.meaning += success.meaning;
  view_.setContent(success);
  EXPECT_EQ(view_.measureCardHeight(), 500);
  EXPECT_TRUE(view_.card()->resultFace()->fade()->isShown());
}

TEST_F(CardInteractionTest, AnchorPlacesTheCardAtTheTopOrTheBottom) {
  view_.setContent(testing::successContent());
  // By default the card sits 40 points in from the top and the left.
  EXPECT_EQ(view_.card()->geometry().top(), 40);
  EXPECT_EQ(view_.card()->geometry().left(), 40);
  view_.setAnchoredAtBottom(true);
  EXPECT_EQ(view_.height() - view_.card()->geometry().bottom() - 1, 40);
}

TEST_F(CardInteractionTest, StreamingUpdatesKeepTheScrollPositionUnlessReset) {
  CardContent content = testing::successContent();
  // Five doublings make the body long enough to scroll to 40.
  for (int i = 0; i < 5; ++i) content.meaning += content.meaning;
  content.face = CardFace::Streaming;
  view_.setContent(content);
  QScrollBar* bar = view_.card()->resultFace()->scrollArea()->verticalScrollBar();
  bar->setValue(40);
  content.sentenceTranslation += QStringLiteral("更多");
  // An update without a reset keeps the scroll at 40; a reset returns it to 0.
  view_.setContent(content, false);
  EXPECT_EQ(bar->value(), 40);
  content.face = CardFace::Success;
  view_.setContent(content, true);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(CardInteractionTest, LongTextsEndInAnEllipsisWithinTheirLineLimits) {
  const QString longText = QStringLiteral(
      "The lookup service did not answer in time, and the connection was closed before the "
      "whole answer arrived, so nothing could be shown for the word under the pointer.");
  SelectableText detail(cardstyle::messageDetailStyle());
  detail.setText(longText);
  // int() truncates the 40.5-point height to 40.
  detail.resize(356, int(detail.heightForWidth(356)));
  EXPECT_EQ(detail.lineCount(), 2);
  // The detail style caps at two lines: 2 × 13.5 × 1.5 = 40.5, ending in the ellipsis character
  // U+2026.
  EXPECT_DOUBLE_EQ(detail.heightForWidthF(356), 2 * 13.5 * 1.5);
  EXPECT_TRUE(detail.displayedText().endsWith(QChar(0x2026)));
  SelectableText headword(cardstyle::headwordStyle());
  headword.setText(longText);
  headword.resize(316, 30);
  EXPECT_EQ(headword.lineCount(), 1);
  // The headword style caps at one line of 24 × 1.25 = 30 points.
  EXPECT_DOUBLE_EQ(headword.heightForWidthF(316), 24 * 1.25);
  EXPECT_TRUE(headword.displayedText().endsWith(QChar(0x2026)));
  SelectableText meaning(cardstyle::meaningStyle());
  meaning.setText(longText);
  meaning.resize(356, 10);
  // The meaning style has no line cap, so the full text is kept even when the widget is only 10
  // points high.
  EXPECT_GE(meaning.lineCount(), 3);  // unlimited lines, never cut
  EXPECT_EQ(meaning.displayedText(), longText);
}

TEST_F(CardInteractionTest, RegistryForgetsRemovedRegionsAndSkipsHiddenOnes) {
  OverlayDragExclusionController registry;
  auto* region = new QWidget(&view_);
  region->setGeometry(0, 0, 20, 20);
  region->show();
  registry.registerRegion(region);
  // Registering the same region twice still counts it once.
  registry.registerRegion(region);
  EXPECT_EQ(registry.regionCount(), 1);
  const QPointF inside = region->mapToGlobal(QPointF(19.5, 0));
  EXPECT_TRUE(registry.containsGlobalPosition(inside));
  // For a region 20 points wide, x = 19.5 is inside and x = 20 is outside, so the right edge is
  // excluded.
  EXPECT_FALSE(registry.containsGlobalPosition(region->mapToGlobal(QPointF(20, 0))));
  region->hide();
  // A hidden region is skipped in hit tests even while it stays registered.
  EXPECT_FALSE(registry.containsGlobalPosition(inside));
  delete region;
  // Deleting the widget removes it from the registry without an explicit unregister.
  EXPECT_EQ(registry.regionCount(), 0);
}

}  // namespace
}  // namespace zendra::ui
