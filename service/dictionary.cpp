// Dictionary: a word's entry for the card from WordNet (part of speech, definition, example)
// and CC-CEDICT (the Chinese words for it).
#include "service/dictionary.h"

#include <algorithm>
#include <cctype>

#include "service/cedict_index.h"
#include "service/wordnet.h"

namespace zendra::service {

// The renderings are joined by a full-width semicolon and the definition follows after a newline
// only when something precedes it; for example chinese {"跑", "奔跑"} and definition "move fast" give
// "跑；奔跑\nmove fast", and no Chinese gives just "move fast".
std::string DictionaryEntry::meaning() const {
  std::string text;
  for (const auto& word : chinese) {
    if (!text.empty()) text += "；";
    text += word;
  }
  if (!definition.empty()) {
    if (!text.empty()) text += "\n";
    text += definition;
  }
  return text;
}

Dictionary::Dictionary(const WordNet* wordnet, const CedictIndex* cedict)
    : wordnet_(wordnet), cedict_(cedict) {}

// The headword starts as the word given and is replaced by WordNet's lemma on a hit; whether that
// sense is a verb is handed on to CEDICT.
std::optional<DictionaryEntry> Dictionary::lookup(std::string_view word) const {
  DictionaryEntry entry;
  entry.headword = std::string(word);
  bool verb = false;
  if (wordnet_) {
    if (auto sense = wordnet_->lookup(word)) {
      entry.headword = sense->lemma;
      entry.partOfSpeech = std::string(partOfSpeechName(sense->pos));
      entry.definition = sense->definition;
      entry.sentence = sense->example;
      verb = sense->pos == PartOfSpeech::verb;
    }
  }
  if (cedict_) {
    // CEDICT is asked with the lemma first; when that finds nothing and WordNet changed the word,
    // the word as given is tried too.
    entry.chinese = cedict_->chineseFor(entry.headword, verb);
    if (entry.chinese.empty() && entry.headword != word)
      entry.chinese = cedict_->chineseFor(word, verb);
  }
  // The part of speech stands in for a WordNet hit here.
  if (entry.partOfSpeech.empty() && entry.chinese.empty()) return std::nullopt;
  return entry;
}

}  // namespace zendra::service
