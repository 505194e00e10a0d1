// The lookup card: a white rounded surface with the close button and one face (loading
// skeleton, result, or message), sized to its content between 139 and 500 points.
#include "ui/overlay/lookup_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/overlay/card_buttons.h"
#include "ui/overlay/card_layout.h"
#include "ui/overlay/loading_skeleton.h"
#include "ui/overlay/overlay_drag_exclusion.h"
#include "ui/overlay/result_face.h"
#include "ui/overlay/selectable_text.h"

namespace zendra::ui {

using namespace cardstyle;

namespace {

// The no-word and error faces: a one-line title over a detail of at most two lines.
class MessageFace : public QWidget {
 public:
  MessageFace(OverlayDragExclusionController* registry, QWidget* parent)
      : QWidget(parent),
        title_(excludeFromDrag(new SelectableText(messageTitleStyle(), this), registry)),
        detail_(excludeFromDrag(new SelectableText(messageDetailStyle(), this), registry)) {}

  void setModel(const MessageModel& model) {
    title_->setText(model.title);
    detail_->setText(model.detail);
    // The title is measured against the narrower header width, clear of the close button; the
    // detail uses the full content width. Positions are rounded but naturalHeight_ keeps the
    // unrounded sum: a title of 18.75 puts the detail at 24.75, placed at row 25.
    const double titleHeight = title_->heightForWidthF(kHeaderWidth);
    title_->setGeometry(0, 0, int(kHeaderWidth), int(std::ceil(titleHeight)));
    const double detailTop = titleHeight + 6;
    const double detailHeight = detail_->heightForWidthF(kContentWidth);
    detail_->setGeometry(0, int(std::lround(detailTop)), int(kContentWidth),
                         int(std::ceil(detailHeight)));
    naturalHeight_ = detailTop + detailHeight;
  }
  double naturalHeight() const { return naturalHeight_; }

 private:
  SelectableText* title_;
  SelectableText* detail_;
  double naturalHeight_ = 0;
};

}  // namespace

LookupCard::LookupCard(OverlayDragExclusionController* registry, QWidget* parent)
    : QWidget(parent),
      registry_(registry),
      close_(excludeFromDrag(new LookupCloseButton(this), registry)) {
  setObjectName(QStringLiteral("lookup-card-surface"));
  setFixedWidth(int(kCardWidth));
  // The card starts at the minimum height until setContent sizes it.
  setFixedHeight(int(kCardMinHeight));
  setAttribute(Qt::WA_TranslucentBackground);  // only the rounded surface is painted
  connect(close_, &QAbstractButton::clicked, this, &LookupCard::closeRequested);
}

LookupCard::FaceKind LookupCard::kindOf(CardFace face) {
  switch (face) {
    case CardFace::Idle: return FaceKind::None;
    case CardFace::Loading: return FaceKind::Loading;
    case CardFace::Streaming:
    case CardFace::Success: return FaceKind::Result;
    case CardFace::NoWord:
    case CardFace::Error: return FaceKind::Message;
  }
  // Reached only for a value outside the enumerators.
  return FaceKind::None;
}

ResultFace* LookupCard::resultFace() const {
  // The cast relies on kind_ and face_ being set together in replaceFace; a deleted face reads as
  // null through the QPointer.
  return kind_ == FaceKind::Result ? static_cast<ResultFace*>(face_.data()) : nullptr;
}

LoadingSkeleton* LookupCard::loadingSkeleton() const {
  return kind_ == FaceKind::Loading ? static_cast<LoadingSkeleton*>(face_.data()) : nullptr;
}

void LookupCard::replaceFace(FaceKind kind) {
  if (face_) {
    // Deleted later: the old face may be the sender of the action that led here.
    face_->hide();
    face_->deleteLater();
    face_ = nullptr;
  }
  kind_ = kind;
  switch (kind) {
    // With no face the function returns before the raise and show below, since face_ is null.
    case FaceKind::None: return;
    case FaceKind::Loading: face_ = new LoadingSkeleton(kContentWidth, this); break;
    case FaceKind::Result: {
      auto* face = new ResultFace(registry_, this);
      connect(face, &ResultFace::pronunciationRequested, this, &LookupCard::pronunciationRequested);
      face_ = face;
      break;
    }
    case FaceKind::Message: face_ = new MessageFace(registry_, this); break;
  }
  // The new face is a later child and would stack above the close button without this raise.
  close_->raise();
  face_->show();
}

void LookupCard::setContent(const CardContent& content, bool resetScrollPosition) {
  content_ = content;
  const FaceKind kind = kindOf(content.face);
  // The face is rebuilt only when its kind changes, so Streaming to Success keeps the same
  // ResultFace.
  if (kind != kind_) replaceFace(kind);
  if (ResultFace* face = resultFace()) {
    face->setModel(resultTitleModel(content));
    if (resetScrollPosition) face->resetScrollPosition();
  } else if (kind_ == FaceKind::Message) {
    // A Message kind comes only from NoWord or Error, both of which messageModel answers, so the
    // model is always present here.
    if (auto model = messageModel(content))
      static_cast<MessageFace*>(face_.data())->setModel(*model);
  }
  // The epsilon stops float noise from adding a point: 139.0000001 becomes 139, while 141.2 still
  // becomes 142.
  setFixedHeight(int(std::ceil(contentHeight() - 1e-6)));
  placeChildren();
}

double LookupCard::faceNaturalHeight() const {
  switch (kind_) {
    case FaceKind::None: return 0;
    case FaceKind::Loading: return LoadingSkeleton::columnHeight();
    case FaceKind::Result: return resultFace()->naturalHeight();
    case FaceKind::Message: return static_cast<MessageFace*>(face_.data())->naturalHeight();
  }
  return 0;
}

double LookupCard::contentHeight() const {
  // Example: the loading face gives 22 + 85 + 24 = 131, raised to the 139 minimum; any total above
  // 500 is cut to 500.
  return std::clamp(kInsetTop + faceNaturalHeight() + kInsetBottom, kCardMinHeight, kCardMaxHeight);
}

void LookupCard::resizeEvent(QResizeEvent*) {
  placeChildren();
}

void LookupCard::placeChildren() {
  // The close button sits at x 404 − 16 − 28 = 360, y 16.
  close_->move(int(kCardWidth - kCloseButtonMargin - kCloseButtonSize), int(kCloseButtonMargin));
  if (face_) {
    // The face fills the inset area, 356 wide and the card height less 46, never negative.
    face_->setGeometry(int(kInsetLeft), int(kInsetTop), int(kContentWidth),
                       std::max(0, height() - int(kInsetTop + kInsetBottom)));
  }
}

void LookupCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath surface;
  surface.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.fillPath(surface, surfaceColour());
}

void LookupCard::mousePressEvent(QMouseEvent* event) {
  // Presses reach the card when nothing above it took them: the inset, the space between texts,
  // the skeleton, the pronunciation placeholder. Texts and buttons are never drag handles.
  event->accept();
  if (!(event->buttons() & Qt::LeftButton)) return;
  // A press inside any region the registry holds asks for no drag.
  if (registry_ && registry_->containsGlobalPosition(event->globalPosition())) return;
  emit dragRequested();
}

}  // namespace zendra::ui
