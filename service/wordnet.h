// WordNet: part of speech, definition and examples of an English word, read directly from
// the WordNet 3.0 database files (index.*, data.*, *.exc).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/result.h"

namespace zendra::service {

enum class PartOfSpeech { noun, verb, adjective, adverb };

// "noun", "verb", "adjective", "adverb".
std::string_view partOfSpeechName(PartOfSpeech pos);

// What the database knows about a word in one part of speech.
struct WordSense {
  PartOfSpeech pos;
  std::string lemma;       // the base form, spaces for WordNet's underscores ("run", "ice cream")
  std::string definition;  // of the most frequent sense
  std::string example;     // an example sentence using the word, or empty when WordNet has none
};

class WordNet {
 public:
  // Reads the database in `dir` (Debian: /usr/share/wordnet). Fails naming the missing file.
  static Result<std::unique_ptr<WordNet>, std::string> open(const std::string& dir);

  // The most likely reading of `word` (any case, inflected or not): the part of speech and
  // base form whose senses are most often seen in tagged text, its most frequent sense's
  // definition and an example that uses the word. Nothing when WordNet does not know it.
  std::optional<WordSense> lookup(std::string_view word) const;

  // Base forms of `word` in part of speech `pos` that the index knows, the word itself first
  // (WordNet's "morphy": exception lists, then suffix rules).
  std::vector<std::string> baseForms(std::string_view word, PartOfSpeech pos) const;

 private:
  struct IndexEntry {
    int taggedSenses = 0;
    std::vector<std::uint32_t> offsets;  // most frequent sense first
  };
  // A sorted WordNet file kept whole; lines are found by binary search on their first word,
  // so opening costs no parsing.
  struct SortedLines {
    std::string text;
    std::vector<std::uint32_t> starts;  // start of each line that is not licence header
    // The lines of `text` except the licence header (whose lines begin with a space).
    static SortedLines from(std::string text);
    std::optional<std::string_view> find(std::string_view key) const;
  };
  struct Table {
    SortedLines index;
    SortedLines exceptions;
    std::string data;  // the whole data.<pos> file; offsets point into it
  };
  WordNet() = default;
  const Table& table(PartOfSpeech pos) const { return tables_[static_cast<int>(pos)]; }
  std::optional<IndexEntry> indexEntry(PartOfSpeech pos, std::string_view lemma) const;
  Table tables_[4];
};

}  // namespace zendra::service
