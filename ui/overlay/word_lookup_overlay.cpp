// WordLookupOverlay: one lookup per trigger, guarded by the lookup generation after every wait.
#include "ui/overlay/word_lookup_overlay.h"

#include <cxxabi.h>

#include <QCoroTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <cmath>
#include <typeinfo>

#include "ui/lookup/channel_exception.h"
#include "ui/lookup/record_fields.h"

namespace zendra::ui {

namespace {

using namespace std::chrono_literals;

// Field deltas of the entry being streamed; deltas always append, unknown paths are ignored.
class StreamingEntryAccumulator {
 public:
  // Each delta is appended to its field, so a field holds every delta for its path in arrival
  // order. A path that fieldFor does not know is dropped.
  void apply(const LookupFieldDelta& delta) {
    if (std::string* text = fieldFor(delta.field)) text->append(delta.delta);
  }

  // The entry so far: the phonetic only when not blank, no pronunciation URL.
  TranslationEntry entry() const {
    // The entry is built fresh on each call from the accumulated strings, so each streaming view
    // model carries a full copy of the entry so far.
    TranslationEntry entry;
    entry.headword = headword_;
    entry.partOfSpeech = partOfSpeech_;
    entry.meaning = meaning_;
    entry.sentence = sentence_;
    entry.sentenceTranslation = sentenceTranslation_;
    if (!fields::isBlank(phonetic_)) entry.phonetic = phonetic_;
    return entry;
  }

 private:
  std::string* fieldFor(const std::string& path) {
    if (path == "entry.headword") return &headword_;
    if (path == "entry.phonetic") return &phonetic_;
    if (path == "entry.partOfSpeech") return &partOfSpeech_;
    if (path == "entry.meaning") return &meaning_;
    if (path == "entry.sentence") return &sentence_;
    if (path == "entry.sentenceTranslation") return &sentenceTranslation_;
    return nullptr;
  }

  std::string headword_;
  std::string phonetic_;
  std::string partOfSpeech_;
  std::string meaning_;
  std::string sentence_;
  std::string sentenceTranslation_;
};

LookupViewModel errorModel(std::string message) {
  LookupViewModel model;
  model.status = LookupStatus::error;
  model.errorMessage = std::move(message);
  return model;
}

// C++ exceptions carry no stack trace; the log names the error's type in its place.
std::string traceOf(const std::exception& error) {
  int status = 0;
  // Demangling can fail (non-zero status or a null name), in which case the raw typeid name is
  // used. Calling free on a null pointer does nothing.
  char* name = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  std::string text =
      "    thrown as " + std::string(status == 0 && name ? name : typeid(error).name());
  std::free(name);
  return text;
}

std::string cardMessageFor(const ChannelException& error) {
  // The two capture codes get fixed card texts. Any other code shows the channel's message, or
  // "Lookup failed" when that message is empty.
  if (error.code() == "screen_capture_denied") return "Screen recording permission needed";
  if (error.code() == "capture_failed") return "Screen capture failed";
  return error.message().empty() ? "Lookup failed" : error.message();
}

// Runs `task` without waiting for it (it finishes on its own).
void detach(QCoro::Task<void> task) {
  (void)task;
}

}  // namespace

void logLookupOverlay(const std::string& message) {
  qDebug().noquote() << QString::fromStdString("Zendra overlay: " + message);
}

WordLookupOverlay::WordLookupOverlay(NativeOcrService& service, std::function<void()> onTrigger,
                                     QObject* parent)
    : QObject(parent), service_(service), onTrigger_(std::move(onTrigger)) {}

WordLookupOverlay::~WordLookupOverlay() {
  stop();
}

void WordLookupOverlay::start() {
  // A second start while mounted does nothing, so at most one hotkey subscription exists at a
  // time.
  if (mounted_) return;
  mounted_ = true;
  QPointer<WordLookupOverlay> self(this);
  // Each hotkey event starts its own lookup without awaiting it. The QPointer keeps a late
  // callback from touching a destroyed controller, and a subscription error shows the hotkey error
  // card.
  triggerSubscription_ = service_.hotKeyEvents(
      [self](const HotKeyEvent& event) {
        if (self) detach(self->lookupWordAtPointer(event));
      },
      [self](const std::string&) {
        if (self) self->setError();
      });
  dismissSubscription_ = connect(&service_, &NativeOcrService::overlayDismissed, this,
                                 [this] { handleNativeOverlayDismiss(); });
}

void WordLookupOverlay::stop() {
  // Unmounting also makes isCurrentLookup false for every generation, so lookups in flight stop at
  // their next check.
  if (!mounted_) return;
  mounted_ = false;
  triggerSubscription_.cancel();
  disconnect(dismissSubscription_);
}

void WordLookupOverlay::setCardHeightProvider(std::function<double()> provider) {
  cardHeight_ = std::move(provider);
}

bool WordLookupOverlay::isCurrentLookup(uint64_t generation) const {
  // A lookup stays current only while the controller is mounted and no later trigger, close,
  // dismissal or hotkey error has bumped the generation.
  return mounted_ && generation == generation_;
}

void WordLookupOverlay::setLookupViewModel(LookupViewModel model, bool resetScrollPosition) {
  viewModel_ = std::move(model);
  emit viewModelChanged(resetScrollPosition);
}

void WordLookupOverlay::setError() {
  if (!mounted_) return;
  // Bumping the generation first keeps any lookup in flight from overwriting the error card.
  ++generation_;
  setLookupViewModel(errorModel("Hotkey unavailable"));
}

void WordLookupOverlay::handleNativeOverlayDismiss() {
  // A card dismissed by the host invalidates the running lookup, so that lookup does not show the
  // card again.
  if (mounted_) ++generation_;
}

QCoro::Task<void> WordLookupOverlay::hideOverlay() {
  try {
    co_await service_.hideOverlay();
  } catch (...) {
    // Hiding is best effort: the next steps do not depend on it.
  }
}

QCoro::Task<void> WordLookupOverlay::close() {
  // Unlike hideOverlay, a failure of the host call propagates to the caller, where runAction logs
  // it.
  ++generation_;
  co_await service_.hideOverlay();
}

QCoro::Task<void> WordLookupOverlay::playPronunciation(std::string url) {
  try {
    co_await service_.playPronunciation(url);
  } catch (const std::exception& error) {
    logLookupOverlay("play pronunciation failure url=" + url + " error=" + error.what());
  }
}

QCoro::Task<void> WordLookupOverlay::beginDrag() {
  try {
    co_await service_.beginOverlayDrag();
  } catch (...) {
    // A drag that cannot start leaves the card where it is.
  }
}

QCoro::Task<void> WordLookupOverlay::lookupWordAtPointer(HotKeyEvent event) {
  // Record-case events return before the trigger callback and before the generation bump, so they
  // neither count as usage nor cancel a running lookup.
  if (event.isRecordCase()) co_return;  // the case recorder is disabled: nothing happens
  if (onTrigger_) onTrigger_();
  const uint64_t g = ++generation_;
  QPointer<WordLookupOverlay> self(this);
  auto current = [&] { return self && self->isCurrentLookup(g); };
  // Any card from a previous lookup is hidden before the capture, and the lookup stops if another
  // trigger came in meanwhile.
  co_await hideOverlay();
  if (!current()) co_return;

  QElapsedTimer stopwatch;
  stopwatch.start();
  std::optional<int64_t> timingMs;
  double x = event.mouseX;
  double y = event.mouseY;
  std::optional<ChannelException> channelError;
  std::optional<std::string> failure;
  std::string trace;
  try {
    NativeCapture capture = co_await service_.captureImageAtPointer();
    if (current()) {
      // The capture's pointer position replaces the hotkey event's position unless it is NaN.
      if (!std::isnan(capture.mouseX)) x = capture.mouseX;
      if (!std::isnan(capture.mouseY)) y = capture.mouseY;
      // streamLookup writes the time to the first stream event into timingMs by reference, so the
      // timing line below reports it even after a failure.
      co_await self->streamLookup(g, std::move(capture), x, y, timingMs);
    }
  } catch (const ChannelException& error) {
    channelError = error;
    trace = traceOf(error);
  } catch (const std::exception& error) {
    failure = error.what();
    trace = traceOf(error);
  }

  std::exception_ptr presentationError;
  // Failures of a lookup that is no longer current are neither logged nor shown. The timing line
  // is written for every lookup that gets past the hide step.
  if ((channelError || failure) && current()) {
    std::string gen = std::to_string(g);
    std::string message = "Lookup failed";
    if (channelError) {
      logLookupOverlay("platform lookup failure generation=" + gen + " code=" +
                       channelError->code() + " message=" + channelError->message() + "\n" + trace);
      message = cardMessageFor(*channelError);
    } else {
      logLookupOverlay("lookup failure generation=" + gen + " error=" + *failure + "\n" + trace);
    }
    try {
      co_await self->presentOverlayAt(errorModel(message), g, x, y, true);
    } catch (...) {
      // Not caught again: the lookup ends after its timing line.
      presentationError = std::current_exception();
    }
  }
  qDebug().noquote() << QString("Zendra lookup end-to-end: totalMs=%1 requestToFirstSseMs=%2")
                            .arg(stopwatch.elapsed())
                            .arg(timingMs ? QString::number(*timingMs) : QString("n/a"));
  // A failure while presenting the error card surfaces only after the timing line has been
  // written.
  if (presentationError) std::rethrow_exception(presentationError);
}

QCoro::Task<void> WordLookupOverlay::streamLookup(uint64_t g, NativeCapture capture, double x,
                                                  double y, std::optional<int64_t>& timingMs) {
  QPointer<WordLookupOverlay> self(this);
  auto current = [&] { return self && self->isCurrentLookup(g); };
  LookupViewModel loading;
  loading.status = LookupStatus::loading;
  // The loading card appears at the pointer before the stream request starts.
  co_await presentOverlayAt(loading, g, x, y);
  if (!current()) co_return;

  StreamingEntryAccumulator accumulator;
  std::optional<OcrResult> completed;
  auto events = service_.lookupCapturedTextStream(std::move(capture));
  auto event = co_await events.begin();
  while (event != events.end()) {
    if (!current()) co_return;  // stops listening: the generator's end aborts the request
    const LookupStreamEvent& e = *event;
    if (const auto* timing = std::get_if<LookupStreamTiming>(&e)) {
      timingMs = timing->milliseconds;
    } else if (const auto* delta = std::get_if<LookupFieldDelta>(&e)) {
      accumulator.apply(*delta);
      LookupViewModel streaming;
      streaming.status = LookupStatus::streaming;
      streaming.selectedText = std::string();
      streaming.entry = accumulator.entry();
      self->setLookupViewModel(std::move(streaming), false);
    } else if (const auto* done = std::get_if<LookupCompleted>(&e)) {
      completed = done->result;  // a later completion replaces an earlier one
    } else if (const auto* streamFailure = std::get_if<LookupStreamFailure>(&e)) {
      // A stream failure shows its own message and ends the lookup; events after it are not read.
      logLookupOverlay("stream failure message=" + streamFailure->message +
                       " generation=" + std::to_string(g));
      co_await self->presentOverlayAt(errorModel(streamFailure->message), g, x, y, true);
      co_return;
    }
    co_await ++event;
  }
  // This check covers a lookup that was superseded while waiting for the stream to end.
  if (!current()) co_return;
  // A stream that closes without a completion event counts as a failed lookup.
  if (!completed) {
    logLookupOverlay("stream ended without completed event generation=" + std::to_string(g));
    co_await self->presentOverlayAt(errorModel("Lookup failed"), g, x, y, true);
    co_return;
  }
  co_await self->presentFinalLookupResult(g, std::move(*completed), x, y);
}

QCoro::Task<void> WordLookupOverlay::presentOverlayAt(LookupViewModel model, uint64_t g, double x,
                                                      double y, bool fitToContent,
                                                      bool resetScrollPosition) {
  if (!isCurrentLookup(g)) co_return;
  QPointer<WordLookupOverlay> self(this);
  auto current = [&] { return self && self->isCurrentLookup(g); };
  // The view model is published first, so the card is laid out with the new content before the
  // host shows the panel.
  setLookupViewModel(std::move(model), resetScrollPosition);
  co_await QCoro::sleepFor(0ms);  // one turn of the event loop: the card is laid out
  if (!current()) co_return;
  // The host places the panel at the pointer and answers which edge it anchored to. anchorChanged
  // is emitted only when that edge differs from the last anchor.
  OverlayAnchor anchor = co_await service_.showOverlay(x, y);
  if (!current()) co_return;
  if (anchor != self->anchor_) {
    self->anchor_ = anchor;
    emit self->anchorChanged(anchor);
  }
  if (fitToContent) co_await self->fitOverlayToCard(g);
}

QCoro::Task<void> WordLookupOverlay::fitOverlayToCard(uint64_t g) {
  QPointer<WordLookupOverlay> self(this);
  co_await QCoro::sleepFor(16ms);  // the next drawn frame
  if (!self || !self->isCurrentLookup(g)) co_return;
  // The card's measured height comes from the view through the provider; with no provider it
  // counts as NaN and the panel is left as shown. A height of 320 resizes the panel to 320, while
  // 499.8 leaves it at its maximum.
  double height = self->cardHeight_ ? self->cardHeight_() : std::nan("");
  if (std::isnan(height)) co_return;  // the card is not laid out
  // At its 500-point maximum (less half a point) the panel stays at its shown size.
  if (height < 499.5) co_await service_.resizeOverlay(height);
}

QCoro::Task<void> WordLookupOverlay::presentFinalLookupResult(uint64_t g, OcrResult result,
                                                              double x, double y) {
  // A completed result carrying an error code maps "llm_failed" and "ocr_failed" to their own card
  // texts and any other code to "Lookup failed".
  if (result.error) {
    const std::string& code = *result.error;
    logLookupOverlay("lookup completed with business error code=" + code +
                     " generation=" + std::to_string(g));
    std::string message = code == "llm_failed"   ? "Translation failed"
                          : code == "ocr_failed" ? "OCR failed"
                                                 : "Lookup failed";
    co_await presentOverlayAt(errorModel(message), g, x, y, true);
    co_return;
  }
  if (result.hasSelection()) {
    const TranslationEntry& entry = *result.entry;
    // A URL that is present but blank counts as no URL: the card shows the pronunciation as
    // loading, and a background load follows once the card is shown.
    bool hasUrl = entry.pronunciationUrl && !fields::isBlank(*entry.pronunciationUrl);
    LookupViewModel success;
    success.status = LookupStatus::success;
    success.pronunciationStatus =
        hasUrl ? PronunciationStatus::ready : PronunciationStatus::loading;
    success.selectedText = result.selectedUnit->text;
    success.entry = entry;
    success.result = result;
    // The pronunciation is looked up by the trimmed headword, falling back to the trimmed selected
    // text when the headword is blank.
    std::string lookupText = fields::trimmed(entry.headword);
    if (lookupText.empty()) lookupText = fields::trimmed(result.selectedUnit->text);
    QPointer<WordLookupOverlay> self(this);
    co_await presentOverlayAt(std::move(success), g, x, y, true);
    // The load starts only if the controller still exists after presenting. It is not awaited, so
    // this lookup ends while the pronunciation is still loading.
    if (!hasUrl && self) detach(self->loadPronunciation(g, std::move(lookupText), x, y));
    co_return;
  }
  // A result with no selection shows the no-word card, and the result is kept in the model.
  LookupViewModel noWord;
  noWord.status = LookupStatus::noWord;
  noWord.result = std::move(result);
  co_await presentOverlayAt(std::move(noWord), g, x, y, true);
}

QCoro::Task<void> WordLookupOverlay::loadPronunciation(uint64_t g, std::string lookupText, double x,
                                                       double y) {
  QPointer<WordLookupOverlay> self(this);
  std::optional<PronunciationResult> result;
  // A blank lookup text sends no request. Like a failed request, it leaves `result` empty, and the
  // load still goes on to finishPronunciationLoad.
  if (!fields::isBlank(lookupText)) {
    try {
      result = co_await service_.lookupPronunciation(lookupText);
    } catch (const std::exception& error) {
      logLookupOverlay("pronunciation lookup failure lookupText=" + lookupText + " generation=" +
                       std::to_string(g) + " error=" + error.what() + "\n" + traceOf(error));
    }
  }
  if (self) co_await self->finishPronunciationLoad(g, std::move(result), x, y);
}

QCoro::Task<void> WordLookupOverlay::finishPronunciationLoad(
    uint64_t g, std::optional<PronunciationResult> result, double x, double y) {
  // The update applies only if the same lookup is still current and the card still shows a success
  // with its entry and result; otherwise a newer card is left alone.
  if (!isCurrentLookup(g) || viewModel_.status != LookupStatus::success || !viewModel_.entry ||
      !viewModel_.result)
    co_return;
  const TranslationEntry& entry = *viewModel_.entry;
  // A URL from the pronunciation lookup wins. Without one, the entry keeps its own URL, which may
  // be absent, yet the status becomes ready either way.
  std::optional<std::string> url =
      result && result->pronunciationUrl ? result->pronunciationUrl : entry.pronunciationUrl;
  LookupViewModel updated;
  updated.status = LookupStatus::success;
  updated.pronunciationStatus = PronunciationStatus::ready;
  updated.selectedText = viewModel_.selectedText.value_or(std::string());
  updated.entry = entry.withPronunciation(entry.phonetic, url);
  updated.result = viewModel_.result;
  // Fitting stays on and the scroll position is kept, so the card does not jump back to the top
  // while it is being read.
  co_await presentOverlayAt(std::move(updated), g, x, y, true, false);
}

}  // namespace zendra::ui
