// Speech: IPA transcriptions and WAV audio of English words from espeak-ng.
#include "service/speech.h"

#include <algorithm>
#include <cstdint>

#include "service/process_runner.h"
#include "service/text_trim.h"

namespace zendra::service {
namespace {

constexpr auto kTimeout = std::chrono::seconds(5);
constexpr size_t kCacheSize = 4096;

// Writes the value least significant byte first, as RIFF sizes require, whatever the host's byte
// order.
void putLittleEndian32(std::string& bytes, size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

}  // namespace

bool isSpeakableText(std::string_view text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (text.empty() || text.size() > 64 || !letter(text.front()) || !letter(text.back()))
    return false;
  // Every non-letter must follow a letter, and the last character is a letter. So "a--b", "a  b"
  // and "rock-'n'" are refused, the last because its apostrophe follows a hyphen.
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (letter(c)) continue;
    if ((c != '\'' && c != '-' && c != ' ') || !letter(text[i - 1])) return false;
  }
  return true;
}

Speech::Speech(std::string program, std::string voice)
    : program_(std::move(program)), voice_(std::move(voice)) {}

std::optional<std::string> Speech::ipa(std::string_view text) {
  if (!isSpeakableText(text)) return std::nullopt;
  const std::string key(text);
  {
    std::lock_guard lock(mutex_);
    // The lock is released while the program runs. Two threads may transcribe the same text at
    // once; the first answer stored is kept.
    if (auto it = ipaCache_.find(key); it != ipaCache_.end()) return it->second;
  }
  // The text is one argument of its own; isSpeakableText guarantees it starts with a letter, so it
  // cannot be read as an option.
  auto run = runProcess({program_, "-q", "--ipa", "-v", voice_, key}, kTimeout);
  if (!run || run->exitCode != 0) return std::nullopt;
  // One line per clause; words of a phrase are separated by spaces already.
  std::string transcription(trimmed(run->standardOutput));
  // Trimming first keeps a trailing newline from turning into a trailing space; inner newlines
  // between clauses become spaces.
  std::replace(transcription.begin(), transcription.end(), '\n', ' ');
  if (transcription.empty()) return std::nullopt;
  std::string answer = "/" + transcription + "/";
  std::lock_guard lock(mutex_);
  // When another thread already stored this key, order_ gets no duplicate entry.
  if (ipaCache_.emplace(key, answer).second) {
    order_.push_back(key);
    // Eviction removes the oldest added entry, not the least recently used.
    if (order_.size() > kCacheSize) {
      ipaCache_.erase(order_.front());
      order_.pop_front();
    }
  }
  return answer;
}

// Audio is not cached here and each call runs the program; PronunciationStore keeps the files.
std::optional<std::string> Speech::wav(std::string_view text) const {
  if (!isSpeakableText(text)) return std::nullopt;
  auto run = runProcess({program_, "--stdout", "-v", voice_, std::string(text)}, kTimeout);
  if (!run || run->exitCode != 0) return std::nullopt;
  std::string bytes = std::move(run->standardOutput);
  // Written to a pipe, the header carries placeholder sizes; players want the real ones.
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return std::nullopt;
  // The RIFF size counts everything after its own 8-byte tag and size field. A 10044-byte file
  // gets 10036.
  putLittleEndian32(bytes, 4, std::uint32_t(bytes.size() - 8));
  // Chunks start at offset 12, each an 8-byte header plus its size. With a 16-byte fmt chunk at
  // 12, the data chunk sits at 36 and gets size total - 44, everything to the end.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    if (bytes.compare(at, 4, "data") == 0) {
      putLittleEndian32(bytes, at + 4, std::uint32_t(bytes.size() - at - 8));
      break;
    }
    std::uint32_t size = 0;
    // Reads the chunk's size field little-endian, most significant byte first into the shift.
    for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(bytes[at + 4 + i]);
    at += 8 + size;
  }
  return bytes;
}

}  // namespace zendra::service
