// The card's channel "zendra/ocr": dispatch of the panel engine's calls.
#include "host/capture/overlay_channel.h"

#include <QCoroFuture>
#include <QFutureWatcher>
#include <QUrl>
#include <chrono>
#include <coroutine>
#include <memory>

#include "host/capture/capture_encoding.h"
#include "host/capture/capture_geometry.h"
#include "host/shell/app_delegate.h"
#include "host/shell/translate_panel_window.h"

namespace zendra::host {

using toolkit::EncodableValue;
using toolkit::MethodCall;
using toolkit::MethodResult;

namespace {

// Lets the window server take the hidden card off the screen before the screenshot.
constexpr std::chrono::milliseconds kCaptureHideDelay{80};
// A screenshot that has not come back by then (a wedged display server) fails the capture.
constexpr std::chrono::milliseconds kScreenshotDeadline{5000};

// `co_await` of a future with a deadline: the result, or none when the deadline came first.
// A result that arrives after the deadline is dropped.
template <class T>
class DeadlineAwaiter {
 public:
  DeadlineAwaiter(QFuture<T> future, platform::Timers& timers, std::chrono::milliseconds deadline)
      : future_(std::move(future)), timers_(timers), deadline_(deadline) {}
  // A future that has already finished skips suspension; await_resume then reads its result
  // directly, and no watcher or timer is created.
  bool await_ready() const { return future_.isFinished(); }
  void await_suspend(std::coroutine_handle<> handle) {
    // The handle is stored first because whichever of the watcher and the timer fires first
    // resumes the coroutine through it.
    state_->handle = handle;
    auto* watcher = new QFutureWatcher<T>();
    // The lambda holds the state strongly. A result that arrives after the deadline still finds
    // the state, sees resumed set and is discarded. The watcher deletes itself on finish either
    // way.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [state = state_, watcher] {
      watcher->deleteLater();
      if (state->resumed) return;
      state->resumed = true;
      state->value = watcher->result();
      state->timer.reset();
      state->handle.resume();
    });
    // The timer holds only a weak reference, because the state owns the timer and a strong one
    // would make the state own itself. Resuming without a value makes await_resume yield none.
    state_->timer = timers_.start(deadline_, false, [state = std::weak_ptr<State>(state_)] {
      auto locked = state.lock();
      if (!locked || locked->resumed) return;
      locked->resumed = true;
      locked->handle.resume();
    });
    // The future is attached after the connection, so a future that finishes in between still
    // reaches the finished handler.
    watcher->setFuture(future_);
  }
  std::optional<T> await_resume() {
    // A null handle means await_suspend never ran.
    if (!state_->handle) return future_.result();  // finished before the wait
    return std::move(state_->value);
  }

 private:
  struct State {
    std::coroutine_handle<> handle;
    bool resumed = false;
    std::optional<T> value;
    std::unique_ptr<platform::Timer> timer;
  };
  QFuture<T> future_;
  platform::Timers& timers_;
  std::chrono::milliseconds deadline_;
  // The state is shared so that it outlives the awaiter when the watcher finishes late.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

// Integers are widened, so 3 gives 3.0. Any other kind stored under the key gives none.
std::optional<double> number(const EncodableValue& arguments, std::string_view key) {
  const EncodableValue* value = arguments.find(key);
  if (!value) return std::nullopt;
  if (const auto* d = value->getIf<double>()) return *d;
  if (const auto* i = value->getIf<int64_t>()) return static_cast<double>(*i);
  return std::nullopt;
}

// In StrictMode, malformed input is invalid. A relative string has an empty scheme and fails. The
// scheme is lowercased first, so an upper-case HTTPS passes.
bool isPlayableAudioUrl(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The handler captures a QPointer, so a call that arrives after the delegate is destroyed is
// answered with app_unavailable instead of reaching the delegate.
void AppDelegate::configureOverlayChannels() {
  ocrMethodChannel =
      std::make_unique<toolkit::MethodChannel>(overlayEngine->messenger(), kOverlayChannelName);
  QPointer<AppDelegate> self(this);
  ocrMethodChannel->setMethodCallHandler([self](const MethodCall& call, MethodResult result) {
    if (!self) {
      result.error("app_unavailable", "Application delegate is unavailable");
      return;
    }
    self->handleOverlayMethodCall(call, std::move(result));
  });
  configureHotKeyEventChannel(overlayEngine->messenger());
}

// Each branch either passes the reply on or answers it at once. Unknown names get notImplemented.
void AppDelegate::handleOverlayMethodCall(const MethodCall& call, MethodResult result) {
  const std::string& method = call.method;
  if (method == "captureImageAtPointer") {
    captureImageAtPointer(std::move(result));  // answers when the capture ends
  } else if (method == "showOverlay") {
    showOverlay(call.arguments, std::move(result));
  } else if (method == "resizeOverlay") {
    resizeOverlay(call.arguments, std::move(result));
  } else if (method == "hideOverlay") {
    hideOverlayWindow();
    result.success();
  } else if (method == "beginOverlayDrag") {
    beginOverlayDrag(std::move(result));
  } else if (method == "playPronunciation") {
    playPronunciation(call.arguments, std::move(result));
  } else {
    result.notImplemented();
  }
}

// The card is hidden first so that it is not in the screenshot. Each failure answers an error and
// ends the coroutine; success replies with the encoded capture map.
QCoro::Task<> AppDelegate::captureImageAtPointer(MethodResult result) {
  hideOverlayWindow();
  QPointer<AppDelegate> self(this);
  co_await platform::sleepFor(*platform_.timers, kCaptureHideDelay);
  // The delegate may have been destroyed during the delay.
  if (!self) {
    result.error("app_unavailable", "Application delegate is unavailable");
    co_return;
  }
  platform::ScreenCapture* screenCapture = platform_.screenCapture;
  // With no capture service, requested stays false and the reply says permission is required. When
  // access is missing, it is requested and the reply says so.
  if (!screenCapture || !screenCapture->preflightAccess()) {
    const bool requested = screenCapture && screenCapture->requestAccess();
    result.error("screen_capture_denied", requested
                                              ? "Screen recording permission was just requested"
                                              : "Screen recording permission is required");
    co_return;
  }
  std::optional<capture::CaptureGeometry> geometry;
  // Without a screens service, or with an empty screen list, the geometry stays none.
  if (platform_.screens)
    geometry =
        capture::captureGeometry(platform_.screens->screens(), platform_.screens->mouseLocation());
  if (!geometry) {
    result.error("capture_failed", "Unable to resolve the display under the pointer");
    co_return;
  }

  // From here on the request owns everything it needs: the geometry travels by value and the
  // reply is answered whatever became of the delegate.
  const auto captureStart = std::chrono::steady_clock::now();
  // The timers are read before suspending. After the screenshot, the coroutine touches only its
  // own locals and the reply.
  platform::Timers& timers = *platform_.timers;
  const std::optional<platform::Screenshot> answer = co_await DeadlineAwaiter<platform::Screenshot>(
      screenCapture->captureImage(geometry->captureRectInScreenCapture), timers,
      kScreenshotDeadline);
  // None means the 5-second deadline passed first.
  if (!answer) {
    result.error("capture_failed", "Screen capture timed out");
    co_return;
  }
  const platform::Screenshot& shot = *answer;
  if (shot.error) {
    result.error("capture_failed", *shot.error);
    co_return;
  }
  if (!shot.image) {
    result.error("capture_failed", "Screen capture returned no image");
    co_return;
  }
  // This is the time from just before the screenshot request until it arrived, passed on rounded
  // to milliseconds.
  const std::chrono::duration<double, std::milli> captureTime =
      std::chrono::steady_clock::now() - captureStart;
  const capture::CaptureMapResult encoded = co_await capture::encodeCaptureInBackground(
      *shot.image, *geometry, capture::roundedMilliseconds(captureTime.count()));
  if (!encoded) {
    result.error("capture_failed", encoded.error().message);
    co_return;
  }
  result.success(*encoded);
}

// A missing url, a non-string value, or a scheme other than http or https is refused before the
// current player is touched.
void AppDelegate::playPronunciation(const EncodableValue& arguments, MethodResult result) {
  const EncodableValue* url = arguments.find("url");
  const std::string* text = url ? url->getIf<std::string>() : nullptr;
  if (!text || !isPlayableAudioUrl(*text)) {
    result.error("bad_arguments", "playPronunciation requires an http or https url");
    return;
  }
  // The new player replaces (and so stops) the previous one.
  pronunciationPlayer.reset();
  // Without an audio service the old player is still gone, and the call still succeeds.
  if (platform_.audioPlayback)
    pronunciationPlayer = platform_.audioPlayback->play(QUrl(QString::fromStdString(*text)));
  result.success();
}

}  // namespace zendra::host
