// Audio playback that records what it was asked to play and which players are still alive.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio_player.h"

namespace zendra::platform {

class FakeAudioPlayback : public AudioPlayback {
 public:
  std::unique_ptr<AudioPlayer> play(const QUrl& url) override;

  // Every URL asked for, oldest first.
  const std::vector<QUrl>& played() const { return played_; }
  // Players handed out and not yet destroyed.
  int livePlayers() const { return *live_; }
  // When set, behaves like a machine without an audio output device (null player).
  void setNoOutputDevice(bool none) { noDevice_ = none; }

 private:
  std::vector<QUrl> played_;
  std::shared_ptr<int> live_ = std::make_shared<int>(0);
  bool noDevice_ = false;
};

}  // namespace zendra::platform
