// WordLookupOverlay: the lookup controller of the panel engine (trigger to capture to card).
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/lookup/lookup_records.h"
#include "ui/lookup/native_records.h"
#include "ui/overlay/native_ocr_service.h"

namespace zendra::ui {

// Which face of the card to show, in the order a lookup moves through them.
enum class LookupStatus { idle, loading, streaming, success, noWord, error };

// `ready`: nothing pending (the button shows when the entry has a URL); `loading`: a
// pronunciation lookup is running.
enum class PronunciationStatus { ready, loading };

// Everything the card shows. Immutable: the controller replaces it as a whole.
struct LookupViewModel {
  LookupStatus status = LookupStatus::idle;
  PronunciationStatus pronunciationStatus = PronunciationStatus::ready;
  std::optional<std::string> selectedText;  // shown when the entry has no headword
  std::optional<TranslationEntry> entry;    // partial while streaming
  std::optional<std::string> errorMessage;  // the error face's message
  std::optional<OcrResult> result;          // the final result (success and no-word faces)
};

// The state of the lookup card screen and the operations on it. Each trigger event starts one
// lookup: hide the card, capture at the pointer, show the loading card, stream the answer in,
// present the final face, fit the panel to the card, fetch a missing pronunciation. The lookup
// generation is the only cancellation: every new lookup, close, dismiss and trigger-stream
// error advances it, and work of an older generation stops after its next wait.
//
//   WordLookupOverlay overlay(service, [&] { analytics.logEvent("translate_triggered"); });
//   connect(&overlay, &WordLookupOverlay::viewModelChanged, view, ...);
//   overlay.setCardHeightProvider([view] { return view->measureCardHeight(); });
//   overlay.start();
class WordLookupOverlay : public QObject {
  Q_OBJECT

 public:
  // `service` must outlive the controller; `onTrigger` runs once per lookup trigger.
  WordLookupOverlay(NativeOcrService& service, std::function<void()> onTrigger,
                    QObject* parent = nullptr);
  ~WordLookupOverlay() override;

  // Mounts the screen: subscribes to trigger events and dismiss notices.
  void start();
  // Unmounts: cancels both subscriptions; running lookups stop at their next wait.
  void stop();
  bool isMounted() const { return mounted_; }

  const LookupViewModel& viewModel() const { return viewModel_; }
  OverlayAnchor anchor() const { return anchor_; }
  uint64_t lookupGeneration() const { return generation_; }

  // The card's laid-out height in points without its shadow margin, or NaN while the card is
  // not laid out. Set by the card screen; used to fit the panel ("resizeOverlay").
  void setCardHeightProvider(std::function<double()> provider);

  // The card's close button: advances the generation and hides the panel (errors propagate).
  QCoro::Task<void> close();
  // Escape on the card: the same as the close button.
  QCoro::Task<void> escape() { return close(); }
  // The pronunciation button; a failure is only logged.
  QCoro::Task<void> playPronunciation(std::string url);
  // A press on the card outside its texts and buttons starts a panel drag; failures logged.
  QCoro::Task<void> beginDrag();

 signals:
  // The view model changed; `resetScrollPosition` asks the card to scroll back to the top.
  void viewModelChanged(bool resetScrollPosition);
  // The host answered a different anchor; the card moves to the other edge.
  void anchorChanged(OverlayAnchor anchor);

 private:
  QCoro::Task<void> lookupWordAtPointer(HotKeyEvent event);
  // The lookup's steps after the capture; sets `timingMs` when the timing event arrives.
  QCoro::Task<void> streamLookup(uint64_t generation, NativeCapture capture, double x, double y,
                                 std::optional<int64_t>& timingMs);
  QCoro::Task<void> presentOverlayAt(LookupViewModel model, uint64_t generation, double x, double y,
                                     bool fitToContent = false, bool resetScrollPosition = true);
  QCoro::Task<void> fitOverlayToCard(uint64_t generation);
  QCoro::Task<void> presentFinalLookupResult(uint64_t generation, OcrResult result, double x,
                                             double y);
  QCoro::Task<void> loadPronunciation(uint64_t generation, std::string lookupText, double x,
                                      double y);
  QCoro::Task<void> finishPronunciationLoad(uint64_t generation,
                                            std::optional<PronunciationResult> result, double x,
                                            double y);
  QCoro::Task<void> hideOverlay();
  void setLookupViewModel(LookupViewModel model, bool resetScrollPosition = true);
  void setError();
  void handleNativeOverlayDismiss();
  bool isCurrentLookup(uint64_t generation) const;

  NativeOcrService& service_;
  std::function<void()> onTrigger_;
  std::function<double()> cardHeight_;
  uint64_t generation_ = 0;  // advanced by every lookup, close, dismiss and stream error
  LookupViewModel viewModel_;
  OverlayAnchor anchor_ = OverlayAnchor::top;
  bool mounted_ = false;
  HotKeySubscription triggerSubscription_;
  QMetaObject::Connection dismissSubscription_;
};

// Prints one line of the overlay's log: "Zendra overlay: " + message.
void logLookupOverlay(const std::string& message);

}  // namespace zendra::ui
