// The result face of the card: the header (headword and phonetic row, placed by measuring) over
// a scrolling body without scroll bars whose lower edge fades while more content lies below.
#include "ui/overlay/result_face.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "ui/overlay/card_buttons.h"
#include "ui/overlay/overlay_drag_exclusion.h"
#include "ui/overlay/selectable_text.h"

namespace zendra::ui {

using namespace cardstyle;

namespace {

// Rounds up, but ignores floating error up to 1e-6: 20.0000004 gives 20 and 20.3 gives 21.
int up(double value) {
  return int(std::ceil(value - 1e-6));
}
// Rounds to the nearest integer, with halves rounded away from zero: 2.5 gives 3.
int near(double value) {
  return int(std::lround(value));
}

// The standard ease-out curve: cubic Bézier (0, 0) (0.58, 1).
QEasingCurve easeOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

// Places `text` at `y` across `width` when it has content; answers the y below it.
double placeText(SelectableText* text, double y, double width) {
  // The height is measured for this exact width, so the text wraps as it will be drawn.
  const double height = text->heightForWidthF(width);
  text->setGeometry(0, near(y), up(width), up(height));
  text->show();
  return y + height;
}

}  // namespace

PhoneticRow::PhoneticRow(OverlayDragExclusionController* registry, QWidget* parent)
    : QWidget(parent),
      registry_(registry),
      phonetic_(excludeFromDrag(new SelectableText(phoneticStyle(), this), registry)) {
  phonetic_->setObjectName(QStringLiteral("lookup-phonetic-label"));
}

void PhoneticRow::setModel(const QString& phonetic, const QString& url, bool loading) {
  phonetic_->setText(phonetic);
  url_ = url;
  // The button wins whenever a URL exists. The placeholder appears only while loading with no URL,
  // and neither appears when there is no URL and nothing is loading.
  const bool wantsButton = !url.isEmpty();
  const bool wantsPlaceholder = !wantsButton && loading;
  if (wantsButton && !button_) {
    button_ = excludeFromDrag(new PronunciationButton(this), registry_);
    // Reads url_ at click time, so a later setModel with a new URL changes what a click sends
    // without reconnecting.
    connect(button_, &QAbstractButton::clicked, this,
            [this] { emit pronunciationRequested(url_); });
    button_->show();
  } else if (!wantsButton && button_) {
    // Deleting the button emits destroyed, which drops it from the drag-exclusion registry.
    delete button_;
    button_ = nullptr;
  }
  if (wantsPlaceholder && !placeholder_) {
    placeholder_ = excludeFromDrag(new PronunciationLoadingButton(this), registry_);
    placeholder_->show();
  } else if (!wantsPlaceholder && placeholder_) {
    // The placeholder's shimmer lives only as long as the placeholder.
    delete placeholder_;
    placeholder_ = nullptr;
  }
}

double PhoneticRow::rowHeight() const {
  // An empty phonetic adds no height; the row is then only as tall as its button, or 0.
  const double text = phonetic_->text().isEmpty() ? 0 : lineMetrics(phoneticStyle()).lineBox;
  const double trailing = (button_ || placeholder_) ? kPronunciationButtonSize : 0;
  return std::max(text, trailing);
}

double PhoneticRow::layOut(double maxWidth) {
  const bool hasPhonetic = !phonetic_->text().isEmpty();
  QWidget* trailing = button_ ? static_cast<QWidget*>(button_) : placeholder_;
  const double trailingWidth = trailing ? kPronunciationButtonSize : 0;
  const double gap = hasPhonetic && trailing ? kPhoneticButtonGap : 0;
  // Example: with maxWidth 200, an 8-point gap and a button of size b, the text gets at most 192 -
  // b; it never goes below 0.
  const double room = std::max(0.0, maxWidth - gap - trailingWidth);
  const double textWidth = hasPhonetic ? std::min(phonetic_->naturalWidth(), room) : 0;
  const double height = rowHeight();
  const double lineBox = lineMetrics(phoneticStyle()).lineBox;
  phonetic_->setVisible(hasPhonetic);
  // The text is centred in the row height, then lowered by kPhoneticRowDrop.
  phonetic_->setGeometry(0, near((height - lineBox) / 2 + kPhoneticRowDrop), up(textWidth),
                         up(lineBox));
  if (trailing) {
    trailing->move(near(textWidth + gap),
                   near((height - kPronunciationButtonSize) / 2 + kPhoneticRowDrop));
  }
  const double width = textWidth + gap + trailingWidth;
  // The drop is added to the height so the lowered text and button are not clipped at the bottom.
  resize(up(width), up(height + kPhoneticRowDrop));
  return width;
}

ScrollFade::ScrollFade(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("lookup-scroll-fade-mask"));
  // The fade lies over the scroll area, and this lets presses and wheel events reach the body
  // below it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  animation_->setDuration(kFadeDurationMs);
  animation_->setEasingCurve(easeOut());
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    opacity_ = value.toDouble();
    update();
  });
}

void ScrollFade::setShown(bool shown) {
  // Calling again with the current target neither restarts nor reverses the animation.
  if (shown == shown_) return;
  shown_ = shown;
  animation_->stop();
  // Starts from the current opacity, so a reversal mid-fade carries on from there without a jump.
  animation_->setStartValue(opacity_);
  animation_->setEndValue(shown ? 1.0 : 0.0);
  animation_->start();
}

void ScrollFade::paintEvent(QPaintEvent*) {
  // Nothing is drawn while the fade is fully transparent.
  if (opacity_ <= 0) return;
  QPainter painter(this);
  painter.setOpacity(opacity_);
  QLinearGradient gradient(QPointF(0, 0), QPointF(0, height()));
  const QColor white = surfaceColour();
  QColor clear = white;
  clear.setAlpha(0);
  gradient.setColorAt(0, clear);
  // Transparent at the top, solid surface colour from 80% down, so the last lines blend into the
  // card.
  gradient.setColorAt(0.8, white);
  gradient.setColorAt(1, white);
  painter.fillRect(rect(), gradient);
}

ResultFace::ResultFace(OverlayDragExclusionController* registry, QWidget* parent)
    : QWidget(parent),
      registry_(registry),
      headword_(excludeFromDrag(new SelectableText(headwordStyle(), this), registry)),
      phoneticRow_(new PhoneticRow(registry, this)),
      scroll_(new QScrollArea(this)),
      body_(new QWidget),
      partOfSpeech_(excludeFromDrag(new SelectableText(partOfSpeechStyle(), body_), registry)),
      meaning_(excludeFromDrag(new SelectableText(meaningStyle(), body_), registry)),
      divider_(new QWidget(body_)),
      sentence_(excludeFromDrag(new SelectableText(sentenceStyle(), body_), registry)),
      translation_(
          excludeFromDrag(new SelectableText(sentenceTranslationStyle(), body_), registry)),
      fade_(new ScrollFade(this)) {
  connect(phoneticRow_, &PhoneticRow::pronunciationRequested, this,
          &ResultFace::pronunciationRequested);
  scroll_->setObjectName(QStringLiteral("lookup-result-scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The body keeps the size that layOutBody gives it, so the scroll range comes from its content
  // height.
  scroll_->setWidgetResizable(false);
  scroll_->setWidget(body_);
  body_->setAutoFillBackground(false);  // setWidget turned it on; the card's white shows through
  divider_->setAutoFillBackground(true);
  QPalette palette = divider_->palette();
  palette.setColor(QPalette::Window, dividerColour());
  divider_->setPalette(palette);
  QScrollBar* bar = scroll_->verticalScrollBar();
  // Both signals are needed: scrolling changes the value, and a new model or size changes the
  // maximum.
  connect(bar, &QScrollBar::valueChanged, this, &ResultFace::updateFade);
  connect(bar, &QScrollBar::rangeChanged, this, &ResultFace::updateFade);
  fade_->raise();
}

void ResultFace::setModel(const ResultTitleModel& model) {
  model_ = model;
  headword_->setText(model.headword);
  phoneticRow_->setModel(model.phonetic, model.pronunciationUrl, model.pronunciationLoading);
  partOfSpeech_->setText(model.partOfSpeech);
  meaning_->setText(model.meaning);
  sentence_->setText(model.sentence);
  translation_->setText(model.sentenceTranslation);
  // Order matters: the header sets headerHeight_, and placeBody uses it to put the scroll area
  // below it.
  layOutHeader();
  bodyHeight_ = layOutBody();
  placeBody();
}

double ResultFace::naturalHeight() const {
  return headerHeight_ + bodyHeight_;
}

void ResultFace::resetScrollPosition() {
  scroll_->verticalScrollBar()->setValue(0);
}

void ResultFace::layOutHeader() {
  const double width = kHeaderWidth;
  header_ = measureResultHeaderLayout(model_.headword, model_.phonetic, model_.pronunciationLoading,
                                      model_.pronunciationUrl, width);
  const double headwordHeight = lineMetrics(headwordStyle()).lineBox;
  switch (header_.placement) {
    case HeaderPlacement::HeadwordOnly:
      phoneticRow_->hide();
      headword_->setGeometry(0, 0, up(width), up(headwordHeight));
      headerHeight_ = headwordHeight;
      break;
    case HeaderPlacement::Inline: {
      const double rowWidth = phoneticRow_->layOut(header_.phoneticRowWidth);
      const double rowHeight = phoneticRow_->rowHeight();
      const double height = std::max(headwordHeight, rowHeight);
      // The headword may shrink with an ellipsis; the row starts 11 points after it.
      const double headwordWidth =
          std::min(header_.headwordWidth, width - kHeadwordPhoneticGap - rowWidth);
      headword_->setGeometry(0, near((height - headwordHeight) / 2), up(headwordWidth) + 1,
                             up(headwordHeight));
      phoneticRow_->move(near(headwordWidth + kHeadwordPhoneticGap),
                         near((height - rowHeight) / 2));
      phoneticRow_->show();
      headerHeight_ = height;
      break;
    }
    case HeaderPlacement::Stacked: {
      phoneticRow_->layOut(header_.phoneticRowWidth);
      headword_->setGeometry(0, 0, up(width), up(headwordHeight));
      phoneticRow_->move(0, near(headwordHeight + kStackedRowGap));
      phoneticRow_->show();
      // In the stacked layout the row sits kStackedRowGap below the headword's line box, and the
      // header is tall enough for both.
      headerHeight_ = headwordHeight + kStackedRowGap + phoneticRow_->rowHeight();
      break;
    }
  }
}

double ResultFace::layOutBody() {
  const double width = kContentWidth;
  double y = 0;
  partOfSpeech_->setVisible(!model_.partOfSpeech.isEmpty());
  // Gaps: 14 points before the part of speech and 7 before the meaning. Example: both present
  // gives the meaning at 14 + h1 + 7, where h1 is the part-of-speech height.
  if (!model_.partOfSpeech.isEmpty()) y = placeText(partOfSpeech_, y + 14, width);
  meaning_->setVisible(!model_.meaning.isEmpty());
  if (!model_.meaning.isEmpty()) y = placeText(meaning_, y + 7, width);
  divider_->setVisible(model_.showsSentence);
  sentence_->setVisible(model_.showsSentence);
  translation_->setVisible(model_.showsSentence && !model_.sentenceTranslation.isEmpty());
  if (model_.showsSentence) {
    // The divider is 18 points below the last text and 1 point thick, and the sentence starts 18
    // points below it, hence y + 37.
    divider_->setGeometry(0, near(y + 18), up(width), 1);
    y = placeText(sentence_, y + 18 + 1 + 18, width);
    if (!model_.sentenceTranslation.isEmpty()) y = placeText(translation_, y + 7, width);
  }
  body_->resize(up(width), up(y));
  return y;
}

void ResultFace::resizeEvent(QResizeEvent*) {
  placeBody();
}

void ResultFace::placeBody() {
  const int top = up(headerHeight_);
  // Clamped at 0 when the face is shorter than its header; the scroll area and the fade then
  // collapse.
  const int bodyHeight = std::max(0, height() - top);
  scroll_->setGeometry(0, top, width(), bodyHeight);
  // The fade is never taller than the visible body.
  const int fadeHeight = std::min(int(kFadeHeight), bodyHeight);
  fade_->setGeometry(0, top + bodyHeight - fadeHeight, width(), fadeHeight);
  fade_->raise();
  updateFade();
}

void ResultFace::updateFade() {
  const QScrollBar* bar = scroll_->verticalScrollBar();
  // The scroll bar's maximum and current value decide whether more content lies below.
  fade_->setShown(scrollFadeVisible(bar->maximum(), bar->value()));
}

}  // namespace zendra::ui
