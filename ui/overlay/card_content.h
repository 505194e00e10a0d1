// What the lookup card shows: a small value the card widgets are built from.
#pragma once

#include <QString>
#include <optional>

namespace zendra::ui {

// The card's faces, in the order the lookup moves through them. `Idle` draws no card at all.
enum class CardFace { Idle, Loading, Streaming, Success, NoWord, Error };

// Everything one face of the card needs. Texts are shown as given except where the card's
// display rules trim them (see resultTitleModel in card_layout.h).
struct CardContent {
  CardFace face = CardFace::Idle;
  // A pronunciation lookup is running: the phonetic row shows a round placeholder.
  bool pronunciationLoading = false;
  // The recognised text, shown as the headword when the entry has none.
  QString selectedText;
  QString headword;
  QString phonetic;
  QString partOfSpeech;
  QString meaning;
  QString sentence;
  QString sentenceTranslation;
  QString pronunciationUrl;
  // The error face's detail; none shows "Unknown error".
  std::optional<QString> errorMessage;

  bool operator==(const CardContent&) const = default;
};

}  // namespace zendra::ui
