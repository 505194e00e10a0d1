// PronunciationStore: the audio addresses handed out for spoken words, and their WAV files.
#include "service/pronunciation_store.h"

#include "service/credentials.h"
#include "service/speech.h"

namespace zendra::service {
namespace {
// Far fewer WAV files than ids are kept: audio is much larger than a text and is normally fetched
// soon after its id is handed out.
constexpr size_t kKeptWavFiles = 64;
}

PronunciationStore::PronunciationStore(Speech& speech, size_t capacity)
    : speech_(speech), capacity_(capacity) {}

std::string PronunciationStore::idFor(const std::string& text) {
  std::lock_guard lock(mutex_);
  // Repeated lookups of the same text reuse its id, so a client's audio address stays stable.
  if (auto it = idByText_.find(text); it != idByText_.end()) return it->second;
  std::string id = newIdentifier();
  textById_[id] = text;
  idByText_[text] = id;
  order_.push_back(id);
  // Evicting the oldest id removes its text, its reverse mapping and any cached WAV file, so that
  // address stops answering.
  if (order_.size() > capacity_) {
    const std::string oldest = order_.front();
    order_.pop_front();
    idByText_.erase(textById_[oldest]);
    textById_.erase(oldest);
    wavById_.erase(oldest);
  }
  return id;
}

std::optional<std::string> PronunciationStore::wavFor(std::string_view id) {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    const auto it = textById_.find(std::string(id));
    if (it == textById_.end()) return std::nullopt;
    // A cached WAV file is returned without running the speech program.
    if (auto wav = wavById_.find(it->first); wav != wavById_.end()) return wav->second;
    text = it->second;
  }
  // Synthesis runs a program: never while holding the lock.
  auto wav = speech_.wav(text);
  // A synthesis failure is not remembered; a later request for the same id tries again.
  if (!wav) return std::nullopt;
  std::lock_guard lock(mutex_);
  // The id may have been evicted while the lock was released. Its audio is then returned but not
  // kept. emplace fails when another thread stored the file first, which keeps wavOrder_ free of
  // duplicates.
  if (textById_.count(std::string(id)) && wavById_.emplace(std::string(id), *wav).second) {
    wavOrder_.emplace_back(id);
    // Oldest-stored files go first, up to 64 kept.
    if (wavOrder_.size() > kKeptWavFiles) {
      wavById_.erase(wavOrder_.front());
      wavOrder_.pop_front();
    }
  }
  return wav;
}

}  // namespace zendra::service
