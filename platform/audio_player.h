// AudioPlayback: plays a sound from a URL (pronunciations); errors are not reported.
#pragma once

#include <QUrl>
#include <memory>

namespace zendra::platform {

// One playback; destroying it stops the sound and releases the player.
class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  virtual QUrl url() const = 0;
};

class AudioPlayback {
 public:
  virtual ~AudioPlayback() = default;
  // Starts playing `url` and returns at once; loading and playback errors are dropped. With no
  // audio output device it logs one line and returns null. Never blocks, never throws.
  virtual std::unique_ptr<AudioPlayer> play(const QUrl& url) = 0;
};

// Qt Multimedia playback, or the recording fake for Backend::Fake.
std::unique_ptr<AudioPlayback> createAudioPlayback();

}  // namespace zendra::platform
