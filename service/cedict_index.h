// CedictIndex: an index from English glosses to simplified Chinese headwords, built from
// CC-CEDICT (one entry a line: simplified, tab, pinyin, tab, glosses separated by "/").
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/result.h"

namespace zendra::service {

class CedictIndex {
 public:
  // Reads the dictionary file; fails naming the file when it cannot be read or holds no entry.
  static Result<std::unique_ptr<CedictIndex>, std::string> load(const std::string& path);
  // The same from a stream (tests).
  static std::unique_ptr<CedictIndex> fromStream(std::istream& in);

  // Simplified headwords that translate the English `word` (a base form such as "run"), best
  // first, at most `limit`, without repeats. `verb` prefers glosses of the form "to run";
  // otherwise glosses without it are preferred. A headword ranks higher when the word is an
  // earlier gloss of it, and among equals when more other words are built from it. Proper
  // names, variants and abbreviations are skipped.
  std::vector<std::string> chineseFor(std::string_view word, bool verb, size_t limit = 3) const;

  size_t entryCount() const { return headwords_.size(); }

 private:
  struct Hit {
    std::uint32_t entry;      // index into headwords_
    std::uint8_t position;    // which gloss of the entry (0 = first)
    std::uint8_t glossCount;  // how many glosses the entry has
    bool verbGloss;           // the gloss began with "to "
  };
  CedictIndex() = default;
  void addLine(std::string_view line);
  std::vector<std::string> headwords_;
  // How many headwords contain each headword (of up to four characters) as a part: a
  // stand-in for how common a word is, since the dictionary carries no frequencies.
  std::unordered_map<std::string, std::uint32_t> partOf_;
  void countParts();
  std::unordered_map<std::string, std::vector<Hit>> byGloss_;
};

// The index key of an English gloss or word: lower case, parenthesised remarks removed, a
// leading "to ", "a ", "an " or "the " removed, white space collapsed. "to run (away)" -> "run".
std::string glossKey(std::string_view gloss, bool* wasVerb = nullptr);

}  // namespace zendra::service
