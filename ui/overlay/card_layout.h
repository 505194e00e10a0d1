// Display rules of the lookup card that need no widget: what the result face shows, where the
// phonetic row goes, when the scroll fade shows, and the message faces' texts.
#pragma once

#include <QString>
#include <optional>

#include "ui/overlay/card_content.h"
#include "ui/overlay/card_style.h"

namespace zendra::ui {

// What the result face shows, derived from the card content.
struct ResultTitleModel {
  QString headword;          // the entry's headword, else the selected text
  QString phonetic;          // trimmed
  QString pronunciationUrl;  // trimmed
  bool pronunciationLoading = false;
  bool wantsPhoneticRow = false;
  QString partOfSpeech;  // trimmed; empty hides it
  QString meaning;       // untrimmed; empty hides it
  bool showsSentence = false;
  QString sentence;             // trimmed
  QString sentenceTranslation;  // trimmed; empty hides it
};

// Applies the result face's rules to `content` (streaming when its face is Streaming): a blank
// meaning shows nothing while streaming and "No clear standalone meaning" in the final face; a
// sentence equal to the shown headword (ignoring surrounding spaces) is not shown.
ResultTitleModel resultTitleModel(const CardContent& content);

// Title and detail of the no-word and error faces; none for the other faces.
struct MessageModel {
  QString title;
  QString detail;
};
std::optional<MessageModel> messageModel(const CardContent& content);

// Width of `text` laid out on one line, left to right, in `style`; 0 for empty text.
double measureSingleLineTextWidth(const QString& text, const cardstyle::TextStyle& style);

enum class HeaderPlacement {
  HeadwordOnly,  // no phonetic and no button: the headword alone
  Inline,        // the phonetic row 11 points after the headword
  Stacked,       // the phonetic row on its own line, 6 points under the headword
};

struct HeaderLayout {
  HeaderPlacement placement = HeaderPlacement::HeadwordOnly;
  bool showsButton = false;  // the pronunciation button or its loading placeholder
  double headwordWidth = 0;  // measured single-line widths
  double phoneticWidth = 0;
  double needed = 0;            // width the inline placement needs
  double phoneticRowWidth = 0;  // width allowed to the phonetic row
};

// Decides the header placement in `availableWidth` by measuring the headword and the phonetic:
// inline when 11 + headword + phonetic (+ 8 between phonetic and button) (+ 26 for the button)
// fits, stacked otherwise.
HeaderLayout measureResultHeaderLayout(const QString& headword, const QString& phonetic,
                                       bool pronunciationLoading, const QString& url,
                                       double availableWidth);

// True when the body can scroll and is not at its end: the maximum scroll extent exceeds 2
// points and the offset lies below the maximum less 2 points.
bool scrollFadeVisible(double maxScrollExtent, double offset);

}  // namespace zendra::ui
