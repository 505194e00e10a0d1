// Shared set-up of the card widget tests: the bundled fonts and sample card contents.
#pragma once

#include <QFontDatabase>
#include <QString>
#include <QtGlobal>

#include "ui/app_fonts.h"
#include "ui/overlay/card_content.h"

namespace zendra::testing {

// Loads the Geist fonts the build copied beside the App library; answers whether Geist is there.
inline bool loadCardFonts() {
  zendra::ui::loadAppFonts(qEnvironmentVariable("ZENDRA_TEST_BINARY_DIR") + "/lib/assets");
  return QFontDatabase::families().contains(QStringLiteral("Geist"));
}

// A finished entry with every field, a phonetic and a pronunciation URL.
inline ui::CardContent successContent() {
  ui::CardContent content;
  content.face = ui::CardFace::Success;
  content.selectedText = QStringLiteral("serendipity");
  content.headword = QStringLiteral("serendipity");
  content.phonetic = QStringLiteral("/ˌsɛrənˈdɪpɪti/");
  content.partOfSpeech = QStringLiteral("noun");
  content.meaning = QStringLiteral(
      "The occurrence and development of events by chance in a happy or beneficial way.");
  content.sentence = QStringLiteral("Finding that old letter in the attic was pure serendipity.");
  content.sentenceTranslation = QStringLiteral("在阁楼里发现那封旧信纯属意外之喜。");
  content.pronunciationUrl = QStringLiteral("http://127.0.0.1:8787/audio/serendipity.wav");
  return content;
}

}  // namespace zendra::testing
