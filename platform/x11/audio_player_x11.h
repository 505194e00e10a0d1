// Audio playback with Qt Multimedia (AVPlayer's place).
#pragma once

#include "platform/audio_player.h"

namespace zendra::platform {

// Each play() makes a new QMediaPlayer with its own QAudioOutput; the caller keeps the latest.
class QtAudioPlayback : public AudioPlayback {
 public:
  std::unique_ptr<AudioPlayer> play(const QUrl& url) override;
};

}  // namespace zendra::platform
