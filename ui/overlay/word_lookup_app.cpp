// The panel engine's application shell: the lookup card screen drawn from the lookup
// controller's state, with the card's actions wired to the controller.
#include "ui/overlay/word_lookup_app.h"

#include <QCoroTask>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>
#include <limits>

#include "ui/overlay/card_style.h"
#include "ui/overlay/lookup_overlay_view.h"
#include "ui/overlay/native_ocr_service.h"

namespace zendra::ui {
namespace {

// An absent optional gives a null QString.
QString text(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

CardFace faceFor(LookupStatus status) {
  switch (status) {
    case LookupStatus::idle: return CardFace::Idle;
    case LookupStatus::loading: return CardFace::Loading;
    case LookupStatus::streaming: return CardFace::Streaming;
    case LookupStatus::success: return CardFace::Success;
    case LookupStatus::noWord: return CardFace::NoWord;
    case LookupStatus::error: return CardFace::Error;
  }
  // Reached only for a status value outside the listed enumerators; such a value shows the idle
  // face.
  return CardFace::Idle;
}

// A light scheme around the seed colour: white surfaces, dark text, seed-tinted highlights.
QPalette lightPalette() {
  QPalette palette;
  const QColor seed = cardstyle::accentColour();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::WindowText, cardstyle::primaryTextColour());
  palette.setColor(QPalette::Text, cardstyle::primaryTextColour());
  palette.setColor(QPalette::ButtonText, cardstyle::primaryTextColour());
  // Buttons take a pale tint of the seed colour: lighter(190) raises its brightness by 90 percent.
  palette.setColor(QPalette::Button, seed.lighter(190));
  palette.setColor(QPalette::Highlight, cardstyle::selectionColour());
  palette.setColor(QPalette::HighlightedText, cardstyle::primaryTextColour());
  palette.setColor(QPalette::Link, seed);
  return palette;
}

// Runs a card action to its end. A failure the controller lets through (closing the card) is
// logged here, as the toolkit logs an error nobody caught; it never reaches the event loop.
QCoro::Task<void> runAction(QCoro::Task<void> action, const char* name) {
  try {
    // The action is awaited inside the try, so an exception stored in the task is rethrown here
    // and ends in the log line.
    co_await std::move(action);
  } catch (const std::exception& error) {
    logLookupOverlay(std::string(name) + " failure error=" + error.what());
  } catch (...) {
    logLookupOverlay(std::string(name) + " failure");
  }
}

}  // namespace

// Entry fields stay empty when the model has no entry, and the pronunciation spinner flag is set
// only while the pronunciation status is loading.
CardContent cardContentFor(const LookupViewModel& model) {
  CardContent content;
  content.face = faceFor(model.status);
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

// service_ is initialised before controller_, which keeps a reference to *service_. The view is a
// child widget and is deleted by QWidget.
WordLookupApp::WordLookupApp(std::unique_ptr<NativeOcrService> service,
                             std::function<void()> onTrigger, QWidget* parent)
    : QWidget(parent),
      service_(std::move(service)),
      controller_(std::make_unique<WordLookupOverlay>(*service_, std::move(onTrigger))),
      view_(new LookupOverlayView(this)) {
  setWindowTitle(QStringLiteral("Zendra"));
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  setPalette(lightPalette());
  setFont(cardstyle::fontFor(cardstyle::meaningStyle()));
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_);

  WordLookupOverlay* controller = controller_.get();
  connect(controller, &WordLookupOverlay::viewModelChanged, this, &WordLookupApp::showViewModel);
  connect(controller, &WordLookupOverlay::anchorChanged, this, &WordLookupApp::showAnchor);
  // Each card action starts a controller task through runAction without awaiting it. Using the
  // controller as the context object cuts these connections when the controller is destroyed.
  connect(view_, &LookupOverlayView::closeRequested, controller,
          [controller] { runAction(controller->close(), "close"); });
  connect(view_, &LookupOverlayView::escapeRequested, controller,
          [controller] { runAction(controller->escape(), "escape"); });
  connect(view_, &LookupOverlayView::dragRequested, controller,
          [controller] { runAction(controller->beginDrag(), "begin drag"); });
  connect(view_, &LookupOverlayView::pronunciationRequested, controller,
          [controller](const QString& url) {
            runAction(controller->playPronunciation(url.toStdString()), "play pronunciation");
          });
  // The provider holds only a QPointer to the view and answers NaN once the view is gone, which
  // fitOverlayToCard treats as a card that is not laid out.
  controller->setCardHeightProvider([view = QPointer<LookupOverlayView>(view_)] {
    return view ? view->measureCardHeight() : std::numeric_limits<double>::quiet_NaN();
  });
  // The initial anchor and model are shown before start(), so the card reflects the controller's
  // state before the first hotkey arrives.
  showAnchor(controller->anchor());
  showViewModel(true);
  controller->start();
}

WordLookupApp::~WordLookupApp() {
  // The controller stops listening before the view and the service go.
  controller_->stop();
  // Resetting here destroys the controller in the destructor body, before the service member is
  // destroyed and before the QWidget base deletes the view.
  controller_.reset();
}

void WordLookupApp::showViewModel(bool resetScrollPosition) {
  // The whole card content is rebuilt from the controller's current model on each change.
  view_->setContent(cardContentFor(controller_->viewModel()), resetScrollPosition);
}

void WordLookupApp::showAnchor(OverlayAnchor anchor) {
  // Only the bottom anchor sets the flag; any other anchor value clears it.
  view_->setAnchoredAtBottom(anchor == OverlayAnchor::bottom);
}

}  // namespace zendra::ui
