// Audio playback that records what it was asked to play.
#include "platform/fake/audio_player_fake.h"

namespace zendra::platform {
namespace {

class FakeAudioPlayer : public AudioPlayer {
 public:
  FakeAudioPlayer(QUrl url, std::shared_ptr<int> live) : url_(std::move(url)), live_(live) {
    ++*live_;
  }
  ~FakeAudioPlayer() override { --*live_; }
  QUrl url() const override { return url_; }

 private:
  QUrl url_;
  std::shared_ptr<int> live_;  // shared with the playback so it may die first
};

}  // namespace

std::unique_ptr<AudioPlayer> FakeAudioPlayback::play(const QUrl& url) {
  played_.push_back(url);
  if (noDevice_) return nullptr;
  return std::make_unique<FakeAudioPlayer>(url, live_);
}

}  // namespace zendra::platform
