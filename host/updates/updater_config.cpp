// The running copy's update configuration.
#include "host/updates/updater_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "host/bundle_info.h"

namespace zendra::host::updates {

// The environment variable takes precedence. Settings are read only when it is unset or empty, and
// only a string value is used, so a stored value of any other type leaves the feed empty.
platform::UpdaterConfig makeUpdaterConfig(const platform::Settings* settings) {
  platform::UpdaterConfig config;
  config.feedUrl = qEnvironmentVariable("ZENDRA_UPDATE_FEED_URL");
  if (config.feedUrl.isEmpty() && settings) {
    if (const auto stored = settings->value(kUpdateFeedUrlKey))
      if (const auto* text = stored->getIf<std::string>())
        config.feedUrl = QString::fromStdString(*text);
  }
  config.publicKey = QByteArray::fromBase64(QByteArrayLiteral(ZENDRA_UPDATE_PUBLIC_KEY));
  config.currentVersion = bundleVersion();
  // Installed as <dir>/bin/zendra with its libraries beside bin/: <dir> is replaced whole.
  const QDir executableDir(bundlePath());
  // The QFileInfo of the executable folder's path yields that folder's parent. For example,
  // /opt/zendra/bin gives /opt/zendra, and the relaunch program below becomes bin/zendra relative
  // to it.
  config.installDirectory = QFileInfo(executableDir.absolutePath()).absolutePath();
  config.relaunchProgram =
      QDir(config.installDirectory).relativeFilePath(QCoreApplication::applicationFilePath());
  return config;
}

}  // namespace zendra::host::updates
