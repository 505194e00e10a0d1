// Dictionary: a word's entry for the card from WordNet (part of speech, definition, example)
// and CC-CEDICT (the Chinese words for it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendra::service {

class WordNet;
class CedictIndex;

struct DictionaryEntry {
  std::string headword;      // the base form when WordNet knows the word, else the word as given
  std::string partOfSpeech;  // "noun", "verb", "adjective", "adverb" or empty
  std::vector<std::string> chinese;  // simplified Chinese renderings, best first
  std::string definition;            // English definition of the most frequent sense
  std::string sentence;              // an English example sentence, or empty

  // The card's meaning text: the Chinese renderings joined by "；", then the English
  // definition on its own line (either may be missing).
  std::string meaning() const;
};

class Dictionary {
 public:
  // Either source may be null; the entry then lacks what it would give.
  Dictionary(const WordNet* wordnet, const CedictIndex* cedict);

  // The entry of `word`; nothing when neither source knows it.
  std::optional<DictionaryEntry> lookup(std::string_view word) const;

 private:
  const WordNet* wordnet_;
  const CedictIndex* cedict_;
};

}  // namespace zendra::service
