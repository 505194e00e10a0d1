// The card's channel "zendra/ocr": dispatch of the panel engine's calls.
#include "host/capture/overlay_channel.h"

#include <QUrl>

#include "host/shell/app_delegate.h"
#include "host/shell/translate_panel_window.h"

namespace zendra::host {

using toolkit::EncodableValue;
using toolkit::MethodCall;
using toolkit::MethodResult;

std::optional<double> number(const EncodableValue& arguments, std::string_view key) {
  const EncodableValue* value = arguments.find(key);
  if (!value) return std::nullopt;
  if (const auto* d = value->getIf<double>()) return *d;
  if (const auto* i = value->getIf<int64_t>()) return static_cast<double>(*i);
  return std::nullopt;
}

bool isPlayableAudioUrl(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void AppDelegate::configureOverlayChannels() {
  ocrMethodChannel =
      std::make_unique<toolkit::MethodChannel>(overlayEngine->messenger(), kOverlayChannelName);
  QPointer<AppDelegate> self(this);
  ocrMethodChannel->setMethodCallHandler([self](const MethodCall& call, MethodResult result) {
    if (!self) {
      result.error("app_unavailable", "Application delegate is unavailable");
      return;
    }
    self->handleOverlayMethodCall(call, std::move(result));
  });
  configureHotKeyEventChannel(overlayEngine->messenger());
}

void AppDelegate::handleOverlayMethodCall(const MethodCall& call, MethodResult result) {
  const std::string& method = call.method;
  if (method == "showOverlay") {
    showOverlay(call.arguments, std::move(result));
  } else if (method == "resizeOverlay") {
    resizeOverlay(call.arguments, std::move(result));
  } else if (method == "hideOverlay") {
    hideOverlayWindow();
    result.success();
  } else if (method == "beginOverlayDrag") {
    beginOverlayDrag(std::move(result));
  } else {
    result.notImplemented();
  }
}

}  // namespace zendra::host
