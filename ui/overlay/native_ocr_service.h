// NativeOcrService: the panel engine's side of "zendra/ocr" and "zendra/hotkey", and its lookups.
#pragma once

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QObject>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/binary_messenger.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "ui/lookup/api_config.h"
#include "ui/lookup/lookup_api_client.h"
#include "ui/lookup/native_auth_service.h"
#include "ui/lookup/native_records.h"

namespace zendra::ui {

// Where the host placed the card: `top` (card below the pointer, at the top of the panel) or
// `bottom` (card above the pointer, at the bottom of the panel).
enum class OverlayAnchor { top, bottom };

// Listens for trigger events while alive (RAII); move-only.
class HotKeySubscription {
 public:
  HotKeySubscription() = default;
  HotKeySubscription(HotKeySubscription&& other) noexcept;
  HotKeySubscription& operator=(HotKeySubscription&& other) noexcept;
  ~HotKeySubscription();
  void cancel();

 private:
  friend class NativeOcrService;
  HotKeySubscription(class NativeOcrService* service, int id) : service_(service), id_(id) {}
  QPointer<NativeOcrService> service_;
  int id_ = 0;
};

// The UI side of the host's overlay and trigger channels, and the lookup client of the panel
// engine. Host calls throw ChannelException (error reply) or MissingChannelMethod.
// Registers its "zendra/ocr" handler at construction; the messenger must outlive it.
//
//   NativeOcrService service(*context->messenger, [&] { return configuration.configure(...); });
//   NativeCapture capture = co_await service.captureImageAtPointer();
class NativeOcrService : public QObject {
  Q_OBJECT

 public:
  // Runs once, just before the first lookup or pronunciation request.
  using StartupConfiguration = std::function<QCoro::Task<void>()>;

  NativeOcrService(toolkit::BinaryMessenger& messenger, StartupConfiguration startupConfiguration,
                   ApiConfig apiConfig = ApiConfig::fromEnvironment(), QObject* parent = nullptr);
  ~NativeOcrService() override;

  // "captureImageAtPointer": OcrException "empty_native_response" for a null reply and
  // "empty_capture_image" for a capture without image bytes.
  QCoro::Task<NativeCapture> captureImageAtPointer();
  // "showOverlay" for a 404 x 500 card with a 40-point shadow margin at the pointer; the
  // anchor the host answered ("bottom" gives bottom, anything else top).
  QCoro::Task<OverlayAnchor> showOverlay(double mouseX, double mouseY);
  QCoro::Task<void> resizeOverlay(double height);
  QCoro::Task<void> hideOverlay();
  QCoro::Task<void> beginOverlayDrag();
  QCoro::Task<void> playPronunciation(std::string url);

  // Trigger events while the subscription lives. Events that are not maps are dropped; a map
  // that does not read as a HotKeyEvent, and errors of the event stream, go to `onError`
  // (later events are still delivered).
  HotKeySubscription hotKeyEvents(std::function<void(const HotKeyEvent&)> onEvent,
                                  std::function<void(const std::string&)> onError);

  // The events of one lookup, after the start-up configuration.
  QCoro::AsyncGenerator<LookupStreamEvent> lookupCapturedTextStream(NativeCapture capture);
  // One pronunciation lookup, after the start-up configuration.
  QCoro::Task<PronunciationResult> lookupPronunciation(std::string lookupText);

  LookupApiClient& apiClient() { return *apiClient_; }

 signals:
  // The host hid the card ("overlayDidDismiss").
  void overlayDismissed(const QString& reason);

 private:
  friend class HotKeySubscription;
  struct StartupState;
  struct HotKeyListener {
    int id;
    std::function<void(const HotKeyEvent&)> onEvent;
    std::function<void(const std::string&)> onError;
  };

  void handleNativeMethodCall(const toolkit::MethodCall& call, toolkit::MethodResult result);
  void removeHotKeyListener(int id);
  void deliverHotKeyEvent(const toolkit::EncodableValue& event);
  void deliverHotKeyError(const std::string& message);
  // Runs the start-up configuration on first use; every use waits for that same result.
  QCoro::Task<void> awaitStartupConfiguration();

  toolkit::MethodChannel ocrChannel_;
  toolkit::EventChannel hotKeyChannel_;
  NativeAuthService auth_;
  LookupApiClient* apiClient_;
  StartupConfiguration startupConfiguration_;
  std::shared_ptr<StartupState> startup_;    // none until first needed
  toolkit::EventSubscription hotKeyStream_;  // built on first use, then reused
  std::vector<HotKeyListener> hotKeyListeners_;
  int nextListenerId_ = 1;
};

}  // namespace zendra::ui
