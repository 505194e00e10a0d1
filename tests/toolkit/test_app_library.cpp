// An App library for engine tests: one entry point that starts and answers "echo" calls, one
// that refuses to start.
#include <QLabel>
#include <QVBoxLayout>

#include "toolkit/engine.h"
#include "toolkit/method_channel.h"

ZENDRA_ENTRY_POINT(echoMain) {
  auto* layout = new QVBoxLayout(context->rootWidget);
  layout->addWidget(new QLabel(QString::fromStdString(context->engineName)));
  // Owned by the root widget's lifetime: deleted with it.
  auto* channel = new zendra::toolkit::MethodChannel(*context->messenger, "test/echo");
  QObject::connect(context->rootWidget, &QObject::destroyed, [channel] { delete channel; });
  channel->setMethodCallHandler(
      [](const zendra::toolkit::MethodCall& call, zendra::toolkit::MethodResult result) {
        result.success(call.arguments);
      });
  return 0;
}

ZENDRA_ENTRY_POINT(failingMain) {
  (void)context;
  return 3;
}
