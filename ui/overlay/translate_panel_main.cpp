// Entry point of the panel engine: fonts, usage analytics, the overlay channels and the card.
#include <QCoroTask>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "toolkit/engine.h"
#include "ui/app_fonts.h"
#include "ui/lookup/analytics_client.h"
#include "ui/lookup/api_config.h"
#include "ui/lookup/native_app_configuration.h"
#include "ui/overlay/native_ocr_service.h"
#include "ui/overlay/word_lookup_app.h"

namespace zendra::ui {
namespace {

// Builds the panel engine inside `root` once the analytics client is ready.
QCoro::Task<void> startTranslatePanel(toolkit::BinaryMessenger* messenger, QString assetsPath,
                                      QPointer<QWidget> root) {
  loadAppFonts(assetsPath);
  auto* analytics = new AnalyticsClient(root);
  co_await analytics->initialize();
  if (!root) co_return;

  // "configureBaseUrl" goes to the host once, just before the first lookup request.
  auto configuration = std::make_shared<NativeAppConfiguration>(*messenger);
  auto configure = [configuration]() -> QCoro::Task<void> {
    co_await configuration->configure(ApiConfig::fromEnvironment());
  };
  auto service = std::make_unique<NativeOcrService>(*messenger, configure);
  // The lookup-case recorder is disabled in this product, so there is none to create: events
  // of the "record_case" source are dropped by the controller.
  QPointer<AnalyticsClient> events(analytics);
  auto onTrigger = [events] {
    if (events) events->logEvent(QStringLiteral("translate_triggered"));
  };
  auto* app = new WordLookupApp(std::move(service), onTrigger, root);
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(app);
  root->setAttribute(Qt::WA_TranslucentBackground);
  root->setAutoFillBackground(false);
}

}  // namespace
}  // namespace zendra::ui

ZENDRA_ENTRY_POINT(translatePanelMain) {
  if (!context || !context->messenger || !context->rootWidget) return 1;
  // The analytics client readies itself without waiting on the network, so the card is built
  // before this returns.
  zendra::ui::startTranslatePanel(context->messenger, context->assetsPath, context->rootWidget);
  return 0;
}
