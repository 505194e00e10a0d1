// Pronunciation playback never crashes or blocks; without an output device it logs one line.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QStringList>

#include "platform/x11/audio_player_x11.h"
#include "tests/support/coro.h"

namespace zendra::platform {
namespace {

QStringList* captured = nullptr;

void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (captured) captured->append(message);
}

TEST(AudioPlayback, PlaysOrSkipsWithOneLineAndNeverCrashes) {
  QStringList lines;
  captured = &lines;
  const QtMessageHandler previous = qInstallMessageHandler(collect);
  const bool hasDevice = !QMediaDevices::defaultAudioOutput().isNull();

  QtAudioPlayback playback;
  // Nothing listens on this port: loading fails, and that failure is not reported.
  const QUrl url("http://127.0.0.1:9/pronunciation.wav");
  auto first = playback.play(url);
  auto second = playback.play(url);
  zendra::testing::spin(std::chrono::milliseconds(200));
  first.reset();  // replaced by the second, as the latest player is kept
  zendra::testing::spin(std::chrono::milliseconds(50));
  qInstallMessageHandler(previous);
  captured = nullptr;

  if (hasDevice) {
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->url(), url);
  } else {
    EXPECT_EQ(second, nullptr);
    const QStringList skipped = lines.filter("no audio output device");
    EXPECT_EQ(skipped.size(), 2);  // one line per playback asked for
    EXPECT_EQ(skipped.value(0), "Zendra pronunciation: no audio output device, playback skipped");
  }
}

}  // namespace
}  // namespace zendra::platform
