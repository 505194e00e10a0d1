// The lookup card: a white rounded surface with the close button and one face (loading
// skeleton, result, or message), sized to its content between 139 and 500 points.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/overlay/card_content.h"

namespace zendra::ui {

class LookupCloseButton;
class OverlayDragExclusionController;
class ResultFace;
class LoadingSkeleton;

class LookupCard : public QWidget {
  Q_OBJECT
 public:
  // `registry` collects the card's texts and buttons; it must outlive the card.
  LookupCard(OverlayDragExclusionController* registry, QWidget* parent = nullptr);

  // Shows `content` (any face but Idle). The face's widgets are kept while the face stays the
  // same, so streaming updates keep selections and the scroll position unless
  // `resetScrollPosition` asks to jump to the top. The card's height follows.
  void setContent(const CardContent& content, bool resetScrollPosition = true);
  const CardContent& content() const { return content_; }

  // The card's natural height for its content, clamped to 139..500 points.
  double contentHeight() const;

  ResultFace* resultFace() const;
  LoadingSkeleton* loadingSkeleton() const;
  LookupCloseButton* closeButton() const { return close_; }

 signals:
  void closeRequested();
  void pronunciationRequested(const QString& url);
  // A primary-button press on the card outside every text and button.
  void dragRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  enum class FaceKind { None, Loading, Result, Message };
  static FaceKind kindOf(CardFace face);
  void replaceFace(FaceKind kind);
  double faceNaturalHeight() const;
  void placeChildren();

  OverlayDragExclusionController* registry_;
  CardContent content_;
  FaceKind kind_ = FaceKind::None;
  QPointer<QWidget> face_;  // the current face widget, a child of the card
  LookupCloseButton* close_;
};

}  // namespace zendra::ui
