// Audio playback with Qt Multimedia.
#include "platform/x11/audio_player_x11.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDebug>
#include <QMediaDevices>
#include <QMediaPlayer>

#include "platform/backend.h"
#include "platform/fake/audio_player_fake.h"

namespace zendra::platform {
namespace {

class QtAudioPlayer : public AudioPlayer {
 public:
  QtAudioPlayer(const QUrl& url, const QAudioDevice& device) : output_(device), url_(url) {
    player_.setAudioOutput(&output_);
    // Loading and playback errors are not reported: a pronunciation that fails stays silent.
    player_.setSource(url);
    player_.play();
  }
  ~QtAudioPlayer() override { player_.stop(); }
  QUrl url() const override { return url_; }

 private:
  QAudioOutput output_;
  QMediaPlayer player_;  // after output_: destroyed first, while its output still exists
  QUrl url_;
};

}  // namespace

std::unique_ptr<AudioPlayer> QtAudioPlayback::play(const QUrl& url) {
  // Without an output device the media backend has nowhere to play; skip rather than let it
  // fail later in ways that are hard to see.
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    qInfo().noquote() << "Zendra pronunciation: no audio output device, playback skipped";
    return nullptr;
  }
  return std::make_unique<QtAudioPlayer>(url, device);
}

std::unique_ptr<AudioPlayback> createAudioPlayback() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeAudioPlayback>();
  return std::make_unique<QtAudioPlayback>();
}

}  // namespace zendra::platform
