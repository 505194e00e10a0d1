// PronunciationStore: the audio addresses handed out for spoken words, and their WAV files.
#pragma once

#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zendra::service {

class Speech;

// An audio player fetches the pronunciation URL without the bearer token, so the address
// itself is the permission: a random 128-bit id per spoken text, known only to the signed-in
// client that asked for it. Ids are forgotten, oldest first, beyond `capacity`.
class PronunciationStore {
 public:
  explicit PronunciationStore(Speech& speech, size_t capacity = 4096);

  // The id under which `text` (a speakable text) is served; the same text keeps its id while
  // it is remembered.
  std::string idFor(const std::string& text);
  // The WAV file for an id, synthesised on first use and then kept; nothing for an unknown id
  // or when synthesis fails.
  std::optional<std::string> wavFor(std::string_view id);

 private:
  Speech& speech_;
  size_t capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> textById_;
  std::unordered_map<std::string, std::string> idByText_;
  std::list<std::string> order_;                          // ids, oldest first
  std::unordered_map<std::string, std::string> wavById_;  // only for the newest few ids
  std::list<std::string> wavOrder_;
};

}  // namespace zendra::service
