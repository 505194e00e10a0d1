// The translate panel engine's entry point: the lookup controller and the card screen it drives.
#include <QCoroTask>
#include <QVBoxLayout>

#include "toolkit/engine.h"
#include "ui/app_fonts.h"
#include "ui/lookup/analytics_client.h"
#include "ui/lookup/native_app_configuration.h"
#include "ui/overlay/card_content.h"
#include "ui/overlay/lookup_overlay_view.h"
#include "ui/overlay/native_ocr_service.h"
#include "ui/overlay/word_lookup_overlay.h"

namespace zendra::ui {
namespace {

QString text(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

// What the card draws for the controller's view model.
CardContent cardContentOf(const LookupViewModel& model) {
  static const CardFace faces[] = {CardFace::Idle,    CardFace::Loading, CardFace::Streaming,
                                   CardFace::Success, CardFace::NoWord,  CardFace::Error};
  CardContent content;
  content.face = faces[static_cast<int>(model.status)];
  content.pronunciationLoading = model.pronunciationStatus == PronunciationStatus::loading;
  content.selectedText = text(model.selectedText);
  if (model.entry) {
    const TranslationEntry& entry = *model.entry;
    content.headword = QString::fromStdString(entry.headword);
    content.phonetic = text(entry.phonetic);
    content.partOfSpeech = QString::fromStdString(entry.partOfSpeech);
    content.meaning = QString::fromStdString(entry.meaning);
    content.sentence = QString::fromStdString(entry.sentence);
    content.sentenceTranslation = QString::fromStdString(entry.sentenceTranslation);
    content.pronunciationUrl = text(entry.pronunciationUrl);
  }
  if (model.errorMessage) content.errorMessage = QString::fromStdString(*model.errorMessage);
  return content;
}

// The panel engine's screen: the card view inside the engine's root widget, driven by the
// lookup controller. Everything is parented to the root widget and dies with the engine.
class WordLookupApp : public QObject {
 public:
  WordLookupApp(QWidget* root, NativeOcrService* service, AnalyticsClient* analytics)
      : QObject(root),
        controller_(
            *service,
            // One usage event per trigger, not awaited; the client never fails the lookup.
            [analytics] { analytics->logEvent("translate_triggered"); }, this),
        view_(new LookupOverlayView(root)) {
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    controller_.setCardHeightProvider([view = view_] { return view->measureCardHeight(); });
    connect(&controller_, &WordLookupOverlay::viewModelChanged, view_, [this](bool reset) {
      view_->setContent(cardContentOf(controller_.viewModel()), reset);
    });
    connect(&controller_, &WordLookupOverlay::anchorChanged, view_, [this](OverlayAnchor anchor) {
      view_->setAnchoredAtBottom(anchor == OverlayAnchor::bottom);
    });
    // The card's requests are fire and forget; the controller logs what it must.
    connect(view_, &LookupOverlayView::closeRequested, this, [this] { run(controller_.close()); });
    connect(view_, &LookupOverlayView::escapeRequested, this,
            [this] { run(controller_.escape()); });
    connect(view_, &LookupOverlayView::pronunciationRequested, this, [this](const QString& url) {
      run(controller_.playPronunciation(url.trimmed().toStdString()));
    });
    connect(view_, &LookupOverlayView::dragRequested, this,
            [this] { run(controller_.beginDrag()); });
    controller_.start();
  }

 private:
  // A failed hide after close has nothing left to show; it is dropped with the task.
  static void run(QCoro::Task<void> task) { (void)task; }

  WordLookupOverlay controller_;
  LookupOverlayView* view_;
};

}  // namespace
}  // namespace zendra::ui

ZENDRA_ENTRY_POINT(translatePanelMain) {
  using namespace zendra::ui;
  if (context == nullptr || context->messenger == nullptr || context->rootWidget == nullptr)
    return 1;
  loadAppFonts(context->assetsPath);
  QWidget* root = context->rootWidget;
  auto* analytics = new AnalyticsClient(root);
  analytics->initialize();  // completes at once: it never waits on the network
  auto* configuration = new NativeAppConfiguration(*context->messenger);
  QObject::connect(root, &QObject::destroyed, [configuration] { delete configuration; });
  auto* service = new NativeOcrService(
      *context->messenger,
      [configuration] { return configuration->configure(ApiConfig::fromEnvironment()); },
      ApiConfig::fromEnvironment(), root);
  new WordLookupApp(root, service, analytics);
  return 0;
}
