// The main window engine's entry point `main`: analytics, the services, then the application.
#include <QCoroTask>
#include <QPointer>
#include <QVBoxLayout>

#include "toolkit/engine.h"
#include "ui/app_fonts.h"
#include "ui/lookup/analytics_client.h"
#include "ui/main_window/main_window_app.h"

namespace {

using zendra::toolkit::EngineContext;

// Waits for the analytics client, then builds the window inside the engine's root widget.
QCoro::Task<> startMainWindow(EngineContext* context) {
  QPointer<QWidget> root = context->rootWidget;
  auto* analytics = new zendra::ui::AnalyticsClient(root);
  co_await analytics->initialize();
  if (!root) co_return;
  auto* app = new zendra::ui::MainWindowApp(
      zendra::ui::createMainWindowServices(*context->messenger), context->assetsPath, root);
  root->setWindowTitle(app->windowTitle());
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(app);
}

}  // namespace

ZENDRA_ENTRY_POINT(main) {
  if (!context || !context->messenger || !context->rootWidget) return 1;
  zendra::ui::loadAppFonts(context->assetsPath);
  startMainWindow(context);
  return 0;
}
