// WordNet: part of speech, definition and examples of an English word, read directly from
// the WordNet 3.0 database files (index.*, data.*, *.exc).
#include "service/wordnet.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>

namespace zendra::service {
namespace {

// The order matches PartOfSpeech, because open fills tables_[p] from entry p and table() indexes
// tables_ by the enum's value. Reordering one without the other pairs a part of speech with
// another part's files.
constexpr std::array<const char*, 4> kFileNames{"noun", "verb", "adj", "adv"};

// WordNet's suffix rules per part of speech: an ending and its replacement.
const std::vector<std::pair<std::string_view, std::string_view>>& suffixRules(PartOfSpeech pos) {
  // baseForms tries these in order, and each gives at most one candidate. That candidate is kept
  // only when the index knows it. For "boxes" the "s" rule gives "boxe" and the "xes" rule gives
  // "box", and the order here sets their order in the result.
  static const std::vector<std::pair<std::string_view, std::string_view>> noun{
      {"s", ""},      {"ses", "s"},   {"xes", "x"},   {"zes", "z"},
      {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
  static const std::vector<std::pair<std::string_view, std::string_view>> verb{
      {"s", ""},   {"ies", "y"}, {"es", "e"},  {"es", ""},
      {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
  static const std::vector<std::pair<std::string_view, std::string_view>> adjective{
      {"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};
  // Adverbs get no suffix rules, so only the word itself and its exception bases are tried.
  static const std::vector<std::pair<std::string_view, std::string_view>> none;
  switch (pos) {
    case PartOfSpeech::noun: return noun;
    case PartOfSpeech::verb: return verb;
    case PartOfSpeech::adjective: return adjective;
    case PartOfSpeech::adverb: return none;
  }
  // Reached only for a value outside the four enumerators.
  return none;
}

std::optional<std::string> readFile(const std::string& path) {
  // Opening at the end lets tellg give the file size, so the string is sized once and filled in
  // one read. A failed open or read gives nothing.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::string text(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(text.data(), std::streamsize(text.size()))) return std::nullopt;
  return text;
}

// Runs of spaces give no empty fields: "a  b " yields {"a", "b"}.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < line.size()) {
    const auto end = std::min(line.find(' ', at), line.size());
    if (end > at) out.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

int toInt(std::string_view text) {
  int value = 0;
  // The from_chars result is ignored, so text that does not start with a number leaves 0, and
  // "12x" gives 12.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string normalised(std::string_view word) {
  std::string key;
  // Index keys are lower case with underscores for spaces, so "Ice Cream" becomes "ice_cream".
  // tolower works byte by byte.
  for (char c : word) key += c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::string readable(std::string lemma) {
  // This undoes only the space mapping; the lemma stays lower case.
  std::replace(lemma.begin(), lemma.end(), '_', ' ');
  return lemma;
}

// The gloss of a data line: the definition, then quoted examples, separated by "; ".
void splitGloss(std::string_view gloss, std::string& definition,
                std::vector<std::string>& examples) {
  // Without any quote, quote is npos, so the whole gloss is the definition and the loop never
  // starts. For `big; "a big house"; "big ideas"` the definition is "big" and the examples are "a
  // big house" and "big ideas". A final unmatched quote is dropped.
  const auto quote = gloss.find('"');
  auto head = gloss.substr(0, quote);
  while (!head.empty() && (head.back() == ' ' || head.back() == ';')) head.remove_suffix(1);
  definition = std::string(head);
  size_t at = quote;
  while (at != std::string_view::npos) {
    const auto end = gloss.find('"', at + 1);
    if (end == std::string_view::npos) break;
    examples.emplace_back(gloss.substr(at + 1, end - at - 1));
    at = gloss.find('"', end + 1);
  }
}

// The match needs a non-letter before it but nothing after it, so "run" is found in "running" but
// not in "overrun". `word` must already be lower case, since only the sentence is lowered.
bool mentions(const std::string& sentence, const std::string& word) {
  std::string lower = sentence;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (auto at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
    const bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]));
    if (startsWord) return true;
  }
  return false;
}

}  // namespace

WordNet::SortedLines WordNet::SortedLines::from(std::string text) {
  SortedLines lines;
  lines.text = std::move(text);
  for (size_t at = 0; at < lines.text.size();) {
    const auto end = std::min(lines.text.find('\n', at), lines.text.size());
    // Empty lines and header lines, which begin with a space, are left out of starts. find's
    // binary search needs the remaining lines to be ordered by first word.
    if (end > at && lines.text[at] != ' ') lines.starts.push_back(std::uint32_t(at));
    at = end + 1;
  }
  return lines;
}

std::string_view partOfSpeechName(PartOfSpeech pos) {
  switch (pos) {
    case PartOfSpeech::noun: return "noun";
    case PartOfSpeech::verb: return "verb";
    case PartOfSpeech::adjective: return "adjective";
    case PartOfSpeech::adverb: return "adverb";
  }
  return "";
}

// The four parts load in kFileNames order. The first missing index or data file fails the whole
// open. A missing .exc file leaves an empty SortedLines whose find always answers nothing.
Result<std::unique_ptr<WordNet>, std::string> WordNet::open(const std::string& dir) {
  std::unique_ptr<WordNet> wordnet(new WordNet());
  for (size_t p = 0; p < kFileNames.size(); ++p) {
    Table& table = wordnet->tables_[p];
    const std::string name = kFileNames[p];
    auto index = readFile(dir + "/index." + name);
    auto data = readFile(dir + "/data." + name);
    if (!index || !data) return makeError("WordNet files missing in " + dir + " (" + name + ")");
    table.index = SortedLines::from(std::move(*index));
    table.data = std::move(*data);
    // Exception lists are optional; each line: inflected base [base...].
    if (auto exc = readFile(dir + "/" + name + ".exc"))
      table.exceptions = SortedLines::from(std::move(*exc));
  }
  return wordnet;
}

std::optional<std::string_view> WordNet::SortedLines::find(std::string_view key) const {
  auto lineAt = [&](std::uint32_t start) {
    const auto end = text.find('\n', start);
    return std::string_view(text).substr(start,
                                         (end == std::string::npos ? text.size() : end) - start);
  };
  auto firstWord = [&](std::string_view line) { return line.substr(0, line.find(' ')); };
  // Lines compare by their text up to the first space, byte by byte. Only an exact first-word
  // match counts, so "dog" does not find a line that begins "dogs".
  const auto it = std::lower_bound(
      starts.begin(), starts.end(), key,
      [&](std::uint32_t start, std::string_view k) { return firstWord(lineAt(start)) < k; });
  if (it == starts.end() || firstWord(lineAt(*it)) != key) return std::nullopt;
  return lineAt(*it);
}

std::optional<WordNet::IndexEntry> WordNet::indexEntry(PartOfSpeech pos,
                                                       std::string_view lemma) const {
  const auto line = table(pos).index.find(lemma);
  if (!line) return std::nullopt;
  // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
  const auto fields = words(*line);
  if (fields.size() < 4) return std::nullopt;
  const int synsets = toInt(fields[2]);
  // A negative pointer count is clamped to 0 so the field arithmetic cannot go below the fixed
  // fields.
  const size_t pointers = size_t(std::max(0, toInt(fields[3])));
  const size_t first = 4 + pointers + 2;
  if (fields.size() < first) return std::nullopt;
  IndexEntry entry{toInt(fields[first - 1]), {}};
  for (size_t i = first; i < fields.size() && int(i - first) < synsets; ++i)
    entry.offsets.push_back(std::uint32_t(toInt(fields[i])));
  // A line with no offsets counts as an unknown lemma.
  if (entry.offsets.empty()) return std::nullopt;
  return entry;
}

std::vector<std::string> WordNet::baseForms(std::string_view word, PartOfSpeech pos) const {
  const Table& t = table(pos);
  const std::string key = normalised(word);
  std::vector<std::string> forms;
  // A form is kept only when the index has it and it is not already listed. The order is the
  // normalised word, then the exception bases, then the suffix results.
  auto add = [&](const std::string& form) {
    if (t.index.find(form) && std::find(forms.begin(), forms.end(), form) == forms.end())
      forms.push_back(form);
  };
  add(key);
  if (const auto line = t.exceptions.find(key)) {
    const auto fields = words(*line);
    for (size_t i = 1; i < fields.size(); ++i) add(std::string(fields[i]));
  }
  for (const auto& [suffix, replacement] : suffixRules(pos)) {
    // The word must be longer than the suffix, so "s" never reduces to the empty string.
    if (key.size() > suffix.size() && key.ends_with(suffix))
      add(key.substr(0, key.size() - suffix.size()) + std::string(replacement));
  }
  return forms;
}

std::optional<WordSense> WordNet::lookup(std::string_view word) const {
  struct Candidate {
    PartOfSpeech pos;
    std::string lemma;
    IndexEntry entry;
    bool exact;
  };
  const std::string surface = normalised(word);
  std::optional<Candidate> best;
  for (auto pos :
       {PartOfSpeech::noun, PartOfSpeech::verb, PartOfSpeech::adjective, PartOfSpeech::adverb}) {
    for (const auto& lemma : baseForms(word, pos)) {
      auto entry = indexEntry(pos, lemma);
      if (!entry) continue;
      Candidate c{pos, lemma, *entry, lemma == surface};
      // More senses seen in tagged text wins; on a tie the unchanged word, then the order
      // noun, verb, adjective, adverb.
      auto rank = [](const Candidate& x) {
        // Tuples compare left to right. Between the exact-match flag and the part-of-speech order,
        // more listed senses also wins. Strict > keeps the earlier candidate on a full tie.
        return std::tuple(x.entry.taggedSenses, x.exact, int(x.entry.offsets.size()));
      };
      if (!best || rank(c) > rank(*best)) best = c;
    }
  }
  if (!best) return std::nullopt;

  const Table& t = table(best->pos);
  WordSense sense{best->pos, readable(best->lemma), {}, {}};
  std::string fallbackExample;
  const std::string plainLemma = readable(best->lemma);
  const std::string plainSurface = readable(surface);
  // Only the first sense supplies the definition; if its line cannot be read, the definition stays
  // empty. At most 8 senses are searched for an example that names the word.
  for (size_t i = 0; i < best->entry.offsets.size() && i < 8; ++i) {
    const auto offset = best->entry.offsets[i];
    // An offset past the data's end is skipped, which keeps the line slice inside the file.
    if (offset >= t.data.size()) continue;
    const auto end = t.data.find('\n', offset);
    const std::string_view line(t.data.data() + offset,
                                (end == std::string::npos ? t.data.size() : end) - offset);
    // " | " separates a synset's fields from its gloss; a line without it yields nothing.
    const auto bar = line.find(" | ");
    if (bar == std::string_view::npos) continue;
    std::string definition;
    std::vector<std::string> examples;
    splitGloss(line.substr(bar + 3), definition, examples);
    if (i == 0) sense.definition = definition;
    for (const auto& example : examples) {
      if (mentions(example, plainSurface) || mentions(example, plainLemma)) {
        sense.example = example;
        return sense;
      }
      // The fallback is the first example of the first sense, used even though it does not mention
      // the word.
      if (fallbackExample.empty() && i == 0) fallbackExample = example;
    }
  }
  sense.example = fallbackExample;
  return sense;
}

}  // namespace zendra::service
