// NativeOcrService: host calls on "zendra/ocr", trigger events, dismiss notices and lookups.
#include "ui/overlay/native_ocr_service.h"

#include "ui/lookup/channel_exception.h"
#include "ui/lookup/ocr_exception.h"
#include "ui/lookup/record_fields.h"

namespace zendra::ui {

using toolkit::EncodableMap;
using toolkit::EncodableValue;

namespace {
// Names the channel for every host call and is passed to successValueOf along with each method
// name.
constexpr const char* kOcrChannel = "zendra/ocr";
// Sent with every showOverlay call as the card's size in points, together with kShadowPadding as
// the margin around it.
constexpr double kCardWidth = 404.0;
constexpr double kCardHeight = 500.0;
constexpr double kShadowPadding = 40.0;
}  // namespace

// The one run of the start-up configuration and everyone waiting for it.
struct NativeOcrService::StartupState {
  // Set once the configuration has finished, whether it succeeded or threw; a waiter that arrives
  // afterwards finds await_ready true and never suspends.
  bool done = false;
  // One result shared by every waiter: each await_resume rethrows the same stored exception.
  std::exception_ptr error;
  // Coroutines that arrived while the configuration was still running; the first caller resumes
  // them in order.
  std::vector<std::coroutine_handle<>> waiters;

  struct Awaiter {
    std::shared_ptr<StartupState> state;
    bool await_ready() const noexcept { return state->done; }
    // Suspends unconditionally; the handle is resumed only from awaitStartupConfiguration once
    // done is set.
    void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
    void await_resume() const {
      if (state->error) std::rethrow_exception(state->error);
    }
  };
};

// The moved-from object is left with id 0, so its destructor's cancel removes nothing.
HotKeySubscription::HotKeySubscription(HotKeySubscription&& other) noexcept
    : service_(std::move(other.service_)), id_(std::exchange(other.id_, 0)) {}

HotKeySubscription& HotKeySubscription::operator=(HotKeySubscription&& other) noexcept {
  if (this != &other) {
    // Drops the listener this subscription already held before it takes over the other one.
    cancel();
    service_ = std::move(other.service_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

HotKeySubscription::~HotKeySubscription() {
  cancel();
}

void HotKeySubscription::cancel() {
  // An id of 0 marks an empty or moved-from subscription. A null QPointer (the service is already
  // destroyed) skips the removal.
  if (service_ && id_ != 0) service_->removeHotKeyListener(id_);
  service_.clear();
  id_ = 0;
}

NativeOcrService::NativeOcrService(toolkit::BinaryMessenger& messenger,
                                   StartupConfiguration startupConfiguration, ApiConfig apiConfig,
                                   QObject* parent)
    : QObject(parent),
      ocrChannel_(messenger, kOcrChannel),
      hotKeyChannel_(messenger, "zendra/hotkey"),
      auth_(messenger),
      apiClient_(new LookupApiClient(auth_, std::move(apiConfig), this)),
      startupConfiguration_(std::move(startupConfiguration)) {
  // The QPointer guard still answers a call that arrives after the service is gone, with a plain
  // success.
  ocrChannel_.setMethodCallHandler(
      [self = QPointer<NativeOcrService>(this)](const toolkit::MethodCall& call,
                                                toolkit::MethodResult result) {
        if (self)
          self->handleNativeMethodCall(call, std::move(result));
        else
          result.success();
      });
}

NativeOcrService::~NativeOcrService() = default;

void NativeOcrService::handleNativeMethodCall(const toolkit::MethodCall& call,
                                              toolkit::MethodResult result) {
  // Only this method has an effect; any other method name falls through and is also answered with
  // success.
  if (call.method == "overlayDidDismiss") {
    OverlayDismissEvent event;
    // Arguments that are not a map leave the event default-constructed, so the signal carries its
    // default reason.
    if (const auto* map = call.arguments.getIf<EncodableMap>())
      event = OverlayDismissEvent::fromMap(*map);
    emit overlayDismissed(QString::fromStdString(event.reason));
  }
  result.success();
}

QCoro::Task<NativeCapture> NativeOcrService::captureImageAtPointer() {
  toolkit::MethodResponse response = co_await ocrChannel_.call("captureImageAtPointer");
  EncodableValue reply = successValueOf(response, kOcrChannel, "captureImageAtPointer");
  if (reply.isNull()) throw OcrException("empty_native_response");
  const auto* map = reply.getIf<EncodableMap>();
  // A reply of another kind is as unusable as none.
  if (map == nullptr) throw OcrException("empty_native_response");
  NativeCapture capture = NativeCapture::fromMap(*map);
  // A capture that parsed but carries no image bytes is rejected like an empty reply.
  if (capture.imageBytes.empty()) throw OcrException("empty_capture_image");
  co_return capture;
}

QCoro::Task<OverlayAnchor> NativeOcrService::showOverlay(double mouseX, double mouseY) {
  EncodableValue arguments = EncodableMap{{"mouseX", mouseX},
                                          {"mouseY", mouseY},
                                          {"width", kCardWidth},
                                          {"height", kCardHeight},
                                          {"shadowPadding", kShadowPadding}};
  toolkit::MethodResponse response = co_await ocrChannel_.call("showOverlay", arguments);
  EncodableValue reply = successValueOf(response, kOcrChannel, "showOverlay");
  const EncodableValue* anchor = reply.find("anchor");
  const auto* text = anchor ? anchor->getIf<std::string>() : nullptr;
  // Example: {"anchor": "bottom"} gives bottom; a missing anchor, a non-string value or "Bottom"
  // all give top.
  co_return text&&* text == "bottom" ? OverlayAnchor::bottom : OverlayAnchor::top;
}

QCoro::Task<void> NativeOcrService::resizeOverlay(double height) {
  EncodableValue arguments = EncodableMap{{"height", height}};
  toolkit::MethodResponse response = co_await ocrChannel_.call("resizeOverlay", arguments);
  successValueOf(response, kOcrChannel, "resizeOverlay");
}

QCoro::Task<void> NativeOcrService::hideOverlay() {
  toolkit::MethodResponse response = co_await ocrChannel_.call("hideOverlay");
  successValueOf(response, kOcrChannel, "hideOverlay");
}

QCoro::Task<void> NativeOcrService::beginOverlayDrag() {
  toolkit::MethodResponse response = co_await ocrChannel_.call("beginOverlayDrag");
  successValueOf(response, kOcrChannel, "beginOverlayDrag");
}

QCoro::Task<void> NativeOcrService::playPronunciation(std::string url) {
  EncodableValue arguments = EncodableMap{{"url", std::move(url)}};
  toolkit::MethodResponse response = co_await ocrChannel_.call("playPronunciation", arguments);
  successValueOf(response, kOcrChannel, "playPronunciation");
}

HotKeySubscription NativeOcrService::hotKeyEvents(std::function<void(const HotKeyEvent&)> onEvent,
                                                  std::function<void(const std::string&)> onError) {
  // Ids start at 1 and only grow, so 0 never names a live listener, which is what
  // HotKeySubscription::cancel relies on.
  int id = nextListenerId_++;
  hotKeyListeners_.push_back({id, std::move(onEvent), std::move(onError)});
  // One event stream is shared by all listeners and opened by the first subscription. Removing
  // listeners never closes it; later subscriptions reuse it.
  if (!hotKeyStream_.isActive()) {
    QPointer<NativeOcrService> self(this);
    hotKeyStream_ = hotKeyChannel_.listen(
        {},
        [self](const EncodableValue& event) {
          if (self) self->deliverHotKeyEvent(event);
        },
        [self](const toolkit::MethodError& error) {
          if (self) self->deliverHotKeyError(error.code + ": " + error.message);
        });
  }
  return HotKeySubscription(this, id);
}

void NativeOcrService::removeHotKeyListener(int id) {
  // An unknown or already removed id changes nothing.
  std::erase_if(hotKeyListeners_, [id](const HotKeyListener& l) { return l.id == id; });
}

void NativeOcrService::deliverHotKeyEvent(const EncodableValue& event) {
  const auto* map = event.getIf<EncodableMap>();
  if (map == nullptr) return;  // not a trigger event
  std::optional<HotKeyEvent> parsed;
  std::string error;
  // Only a RecordTypeError becomes an onError message; any other exception from parsing leaves
  // this function.
  try {
    parsed = HotKeyEvent::fromMap(*map);
  } catch (const RecordTypeError& typeError) {
    error = typeError.what();
  }
  // Copies: a listener may cancel its subscription while being called.
  std::vector<HotKeyListener> listeners = hotKeyListeners_;
  for (const HotKeyListener& listener : listeners) {
    // Each listener gets either the parsed event or the parse error, never both.
    if (parsed && listener.onEvent) listener.onEvent(*parsed);
    if (!parsed && listener.onError) listener.onError(error);
  }
}

void NativeOcrService::deliverHotKeyError(const std::string& message) {
  // Copied for the same reason as in deliverHotKeyEvent.
  std::vector<HotKeyListener> listeners = hotKeyListeners_;
  for (const HotKeyListener& listener : listeners)
    if (listener.onError) listener.onError(message);
}

QCoro::Task<void> NativeOcrService::awaitStartupConfiguration() {
  // The first caller creates the state and runs the configuration. Later callers, during or after
  // the run, await that same state.
  if (!startup_) {
    auto state = std::make_shared<StartupState>();
    // Stored before the co_await, so a caller arriving mid-run sees startup_ set and waits instead
    // of starting a second run.
    startup_ = state;
    try {
      co_await startupConfiguration_();
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
    // The list is emptied before resuming, and each resumed waiter rethrows any stored error from
    // await_resume.
    for (auto waiter : std::exchange(state->waiters, {})) waiter.resume();
    // A failure is permanent. startup_ keeps the error, so every later call rethrows it and the
    // configuration is never retried.
    if (state->error) std::rethrow_exception(state->error);
    co_return;
  }
  StartupState::Awaiter pending{startup_};  // named: GCC 12 may destroy a temporary twice
  co_await std::move(pending);
}

QCoro::AsyncGenerator<LookupStreamEvent> NativeOcrService::lookupCapturedTextStream(
    NativeCapture capture) {
  // A configuration failure ends the generator with that exception before any lookup request is
  // made.
  co_await awaitStartupConfiguration();
  auto events = apiClient_->lookupStream(std::move(capture));
  auto event = co_await events.begin();
  // Yields each event of the client's stream unchanged until that stream ends.
  while (event != events.end()) {
    co_yield *event;
    co_await ++event;
  }
}

QCoro::Task<PronunciationResult> NativeOcrService::lookupPronunciation(std::string lookupText) {
  co_await awaitStartupConfiguration();
  // Fails with the configuration's exception, if it threw, before asking the client.
  co_return co_await apiClient_->lookupPronunciation(std::move(lookupText));
}

}  // namespace zendra::ui
