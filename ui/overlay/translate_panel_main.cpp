// The translate panel engine's entry point: the lookup controller and the card screen it drives.
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "toolkit/engine.h"
#include "ui/app_fonts.h"
#include "ui/lookup/analytics_client.h"
#include "ui/lookup/native_app_configuration.h"
#include "ui/overlay/native_ocr_service.h"
#include "ui/overlay/word_lookup_app.h"

ZENDRA_ENTRY_POINT(translatePanelMain) {
  using namespace zendra::ui;
  if (context == nullptr || context->messenger == nullptr || context->rootWidget == nullptr)
    return 1;
  loadAppFonts(context->assetsPath);
  QWidget* root = context->rootWidget;
  auto* analytics = new AnalyticsClient(root);
  analytics->initialize();  // completes at once: it never waits on the network
  // "configureBaseUrl" goes to the host once, just before the first lookup request.
  auto configuration = std::make_shared<NativeAppConfiguration>(*context->messenger);
  auto service = std::make_unique<NativeOcrService>(
      *context->messenger,
      [configuration] { return configuration->configure(ApiConfig::fromEnvironment()); },
      ApiConfig::fromEnvironment());
  // The lookup-case recorder is disabled in this product: the controller drops "record_case"
  // events itself, so no recorder object is made.
  QPointer<AnalyticsClient> events(analytics);
  auto* app = new WordLookupApp(
      std::move(service),
      // One usage event per trigger, not awaited; the client never fails the lookup.
      [events] {
        if (events) events->logEvent(QStringLiteral("translate_triggered"));
      },
      root);
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(app);
  root->setAttribute(Qt::WA_TranslucentBackground);
  root->setAutoFillBackground(false);
  return 0;
}
