// Display rules of the lookup card that need no widget: what the result face shows, where the
// phonetic row goes, when the scroll fade shows, and the message faces' texts.
#include "ui/overlay/card_layout.h"

#include <QTextLayout>

namespace zendra::ui {

using namespace cardstyle;

// Each text field except the meaning is trimmed; the headword falls back to the selected text only
// when the entry's headword is empty, so a headword of spaces is kept.
ResultTitleModel resultTitleModel(const CardContent& content) {
  ResultTitleModel model;
  const bool streaming = content.face == CardFace::Streaming;
  model.headword = content.headword.isEmpty() ? content.selectedText : content.headword;
  model.phonetic = content.phonetic.trimmed();
  model.pronunciationUrl = content.pronunciationUrl.trimmed();
  model.pronunciationLoading = content.pronunciationLoading;
  // The row is wanted even with no phonetic text while a pronunciation loads or a URL exists, so
  // the button or its placeholder still has a place.
  model.wantsPhoneticRow =
      model.pronunciationLoading || !model.phonetic.isEmpty() || !model.pronunciationUrl.isEmpty();
  model.partOfSpeech = content.partOfSpeech.trimmed();
  // Blankness is tested on the trimmed meaning, but the stored meaning keeps its own spacing; a
  // blank meaning while streaming stays empty.
  if (!content.meaning.trimmed().isEmpty()) {
    model.meaning = content.meaning;
  } else if (!streaming) {
    model.meaning = QStringLiteral("No clear standalone meaning");
  }
  model.sentence = content.sentence.trimmed();
  // Compared with the trimmed headword, so headword " run " and sentence "run" hide the sentence,
  // and the translation is then left empty.
  model.showsSentence = !model.sentence.isEmpty() && model.sentence != model.headword.trimmed();
  if (model.showsSentence) model.sentenceTranslation = content.sentenceTranslation.trimmed();
  return model;
}

std::optional<MessageModel> messageModel(const CardContent& content) {
  switch (content.face) {
    case CardFace::NoWord:
      return MessageModel{QStringLiteral("No word detected"),
                          QStringLiteral("Move closer to an English word")};
    case CardFace::Error: {
      // An absent and an empty error message both give the detail "Unknown error".
      const QString detail = content.errorMessage && !content.errorMessage->isEmpty()
                                 ? *content.errorMessage
                                 : QStringLiteral("Unknown error");
      return MessageModel{QStringLiteral("Unable to look up"), detail};
    }
    default: return std::nullopt;
  }
}

double measureSingleLineTextWidth(const QString& text, const TextStyle& style) {
  if (text.isEmpty()) return 0;
  QTextLayout layout(text, fontFor(style));
  QTextOption option;
  // No wrapping and a 1e6-point line keep the whole text on one line, so naturalTextWidth is its
  // unbroken width.
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  return line.naturalTextWidth();
}

HeaderLayout measureResultHeaderLayout(const QString& headword, const QString& phonetic,
                                       bool pronunciationLoading, const QString& url,
                                       double availableWidth) {
  HeaderLayout layout;
  const bool hasPhonetic = !phonetic.isEmpty();
  const bool hasUrl = !url.isEmpty();
  layout.showsButton = hasUrl || pronunciationLoading;
  if (!hasPhonetic && !layout.showsButton) {
    layout.placement = HeaderPlacement::HeadwordOnly;
    return layout;
  }
  layout.phoneticWidth = hasPhonetic ? measureSingleLineTextWidth(phonetic, phoneticStyle()) : 0;
  layout.headwordWidth = measureSingleLineTextWidth(headword, headwordStyle());
  // The first gap counts even with only a button. Example: headword 120, phonetic 80 and a button
  // need 11 + 120 + 80 + 8 + 26 = 245, inline in 316 points with a row of 316 − 11 − 120 = 185; a
  // 250-point headword needs 375 and stacks with the row given all 316.
  layout.needed = kHeadwordPhoneticGap + layout.headwordWidth + layout.phoneticWidth +
                  (hasPhonetic && layout.showsButton ? kPhoneticButtonGap : 0) +
                  (layout.showsButton ? kPronunciationButtonSize : 0);
  if (availableWidth < layout.needed) {
    layout.placement = HeaderPlacement::Stacked;
    layout.phoneticRowWidth = availableWidth;
  } else {
    layout.placement = HeaderPlacement::Inline;
    const double rest = availableWidth - kHeadwordPhoneticGap - layout.headwordWidth;
    layout.phoneticRowWidth = rest > 0 ? rest : availableWidth;
  }
  return layout;
}

bool scrollFadeVisible(double maxScrollExtent, double offset) {
  // With a maximum of 100, offset 97.9 shows the fade and 98 does not; an extent of 2 or less
  // never shows it.
  return maxScrollExtent > 2 && offset < maxScrollExtent - 2;
}

}  // namespace zendra::ui
