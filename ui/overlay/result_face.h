// The result face of the card: the header (headword and phonetic row, placed by measuring) over
// a scrolling body without scroll bars whose lower edge fades while more content lies below.
#pragma once

#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include "ui/overlay/card_layout.h"

namespace zendra::ui {

class OverlayDragExclusionController;
class SelectableText;
class PronunciationButton;
class PronunciationLoadingButton;

// The phonetic text, then (8 points on) the pronunciation button or its loading placeholder,
// drawn 2 points below the row's position; only as wide as its content.
class PhoneticRow : public QWidget {
  Q_OBJECT
 public:
  PhoneticRow(OverlayDragExclusionController* registry, QWidget* parent = nullptr);

  void setModel(const QString& phonetic, const QString& url, bool loading);
  // Lays the row out within `maxWidth`; answers the width it takes.
  double layOut(double maxWidth);
  double rowHeight() const;

 signals:
  void pronunciationRequested(const QString& url);

 private:
  OverlayDragExclusionController* registry_;
  SelectableText* phonetic_;
  PronunciationButton* button_ = nullptr;              // while a URL is known
  PronunciationLoadingButton* placeholder_ = nullptr;  // while the pronunciation loads
  QString url_;
};

// The 54-point fade at the body's lower edge; lets every press through to the body.
class ScrollFade : public QWidget {
  Q_OBJECT
 public:
  explicit ScrollFade(QWidget* parent = nullptr);
  // Fades to shown (1) or hidden (0) over 250 ms; does nothing when already heading there.
  void setShown(bool shown);
  bool isShown() const { return shown_; }
  double currentOpacity() const { return opacity_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool shown_ = false;
  double opacity_ = 0;
  QVariantAnimation* animation_;
};

class ResultFace : public QWidget {
  Q_OBJECT
 public:
  ResultFace(OverlayDragExclusionController* registry, QWidget* parent = nullptr);

  void setModel(const ResultTitleModel& model);
  // Header plus the body's whole content, for the card's height.
  double naturalHeight() const;
  void resetScrollPosition();
  const HeaderLayout& headerLayout() const { return header_; }
  QScrollArea* scrollArea() const { return scroll_; }
  ScrollFade* fade() const { return fade_; }

 signals:
  void pronunciationRequested(const QString& url);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOutHeader();
  double layOutBody();  // answers the body's content height
  void placeBody();     // the scroll area under the header, the fade over its lower edge
  void updateFade();

  OverlayDragExclusionController* registry_;
  ResultTitleModel model_;
  HeaderLayout header_;
  double headerHeight_ = 0;
  double bodyHeight_ = 0;
  SelectableText* headword_;
  PhoneticRow* phoneticRow_;
  QScrollArea* scroll_;
  QWidget* body_;
  SelectableText* partOfSpeech_;
  SelectableText* meaning_;
  QWidget* divider_;
  SelectableText* sentence_;
  SelectableText* translation_;
  ScrollFade* fade_;
};

}  // namespace zendra::ui
