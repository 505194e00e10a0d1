// CedictIndex: an index from English glosses to simplified Chinese headwords, built from
// CC-CEDICT (one entry a line: simplified, tab, pinyin, tab, glosses separated by "/").
#include "service/cedict_index.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

namespace zendra::service {
namespace {

// Glosses that point elsewhere rather than translate.
constexpr std::string_view kSkippedPrefixes[] = {
    "variant of",  "old variant",      "abbr.",         "surname",      "see ",        "cl:",
    "used in",     "japanese variant", "erhua variant", "also written", "also pr.",    "(dialect)",
    "(old)",       "(bound form)",     "(literary)",    "(archaic)",    "(classical)", "(tw)",
    "(cantonese)", "(internet slang)", "(slang)",       "(onom.)"};

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Headwords made only of Chinese characters (multi-byte UTF-8); "3D打印" or "A片" are left out.
bool allChinese(std::string_view headword) {
  return !headword.empty() && std::all_of(headword.begin(), headword.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80;
  });
}

}  // namespace

std::string glossKey(std::string_view gloss, bool* wasVerb) {
  std::string text;
  int depth = 0;
  for (char c : gloss) {
    if (c == '(')
      ++depth;
    else if (c == ')')
      depth = std::max(0, depth - 1);
    else if (depth == 0)
      text += char(std::tolower(static_cast<unsigned char>(c)));
  }
  std::string key;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!key.empty() && key.back() != ' ') key += ' ';
    } else {
      key += c;
    }
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  bool verb = false;
  for (std::string_view article : {"to ", "a ", "an ", "the "}) {
    if (key.starts_with(article)) {
      verb = article == "to ";
      key.erase(0, article.size());
      break;
    }
  }
  if (wasVerb) *wasVerb = verb;
  return key;
}

Result<std::unique_ptr<CedictIndex>, std::string> CedictIndex::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) return makeError("cannot read " + path);
  auto index = fromStream(in);
  if (index->entryCount() == 0) return makeError("no dictionary entries in " + path);
  return index;
}

std::unique_ptr<CedictIndex> CedictIndex::fromStream(std::istream& in) {
  std::unique_ptr<CedictIndex> index(new CedictIndex());
  for (std::string line; std::getline(in, line);) index->addLine(line);
  index->countParts();
  return index;
}

void CedictIndex::addLine(std::string_view line) {
  const auto tab1 = line.find('\t');
  const auto tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return;
  const auto headword = line.substr(0, tab1);
  const auto pinyin = line.substr(tab1 + 1, tab2 - tab1 - 1);
  // Capitalised pinyin marks a proper name ("Ping2 guo3" is the company, not the fruit).
  if (!allChinese(headword) || pinyin.empty() ||
      std::isupper(static_cast<unsigned char>(pinyin[0])))
    return;
  std::vector<std::string_view> glosses;
  for (auto rest = line.substr(tab2 + 1); !rest.empty();) {
    const auto slash = rest.find('/');
    for (auto piece = rest.substr(0, slash); !piece.empty();) {
      const auto semi = piece.find("; ");
      glosses.push_back(piece.substr(0, semi));
      piece = semi == std::string_view::npos ? std::string_view() : piece.substr(semi + 2);
    }
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  const auto entry = static_cast<std::uint32_t>(headwords_.size());
  bool used = false;
  for (size_t i = 0; i < glosses.size() && i < 255; ++i) {
    if (std::any_of(std::begin(kSkippedPrefixes), std::end(kSkippedPrefixes),
                    [&](std::string_view p) { return startsWith(glosses[i], p); }))
      continue;
    bool verb = false;
    auto key = glossKey(glosses[i], &verb);
    if (key.empty()) continue;
    byGloss_[std::move(key)].push_back(
        Hit{entry, std::uint8_t(i), std::uint8_t(std::min<size_t>(glosses.size(), 255)), verb});
    used = true;
  }
  if (used) headwords_.emplace_back(headword);
}

void CedictIndex::countParts() {
  std::unordered_map<std::string, std::uint32_t> counts;
  std::vector<size_t> starts;
  for (const auto& headword : headwords_) {
    // Character starts in UTF-8 (every byte that is not a continuation byte).
    starts.clear();
    for (size_t i = 0; i < headword.size(); ++i)
      if ((static_cast<unsigned char>(headword[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(headword.size());
    const size_t chars = starts.size() - 1;
    for (size_t from = 0; from < chars; ++from)
      for (size_t to = from + 1; to <= chars && to - from <= 4; ++to)
        if (to - from < chars) ++counts[headword.substr(starts[from], starts[to] - starts[from])];
  }
  for (const auto& headword : headwords_)
    if (auto it = counts.find(headword); it != counts.end()) partOf_[headword] = it->second;
}

std::vector<std::string> CedictIndex::chineseFor(std::string_view word, bool verb,
                                                 size_t limit) const {
  const auto it = byGloss_.find(glossKey(word));
  if (it == byGloss_.end()) return {};
  std::vector<Hit> hits = it->second;
  // Lower is better: the gloss's place in its entry, a mismatched verb reading, an entry
  // with very many glosses (a catch-all character), a single character (often a bound
  // form); how many words are built from the headword counts in its favour.
  auto score = [&](const Hit& h) {
    const auto it = partOf_.find(headwords_[h.entry]);
    const double common = it == partOf_.end() ? 0 : it->second;
    return h.position * 2 + (h.verbGloss != verb ? 5 : 0) + (h.glossCount > 6 ? 2 : 0) +
           (headwords_[h.entry].size() <= 3 ? 3 : 0) - std::log2(1 + common);
  };
  std::stable_sort(hits.begin(), hits.end(),
                   [&](const Hit& a, const Hit& b) { return score(a) < score(b); });
  std::vector<std::string> words;
  for (const auto& hit : hits) {
    if (words.size() >= limit) break;
    const auto& headword = headwords_[hit.entry];
    if (std::find(words.begin(), words.end(), headword) == words.end()) words.push_back(headword);
  }
  return words;
}

}  // namespace zendra::service
