// Settings on QSettings in the user's XDG config directory.
#pragma once

#include <QSettings>

#include "platform/settings.h"

namespace zendra::platform {

// Stores each value as a QVariant tree; maps become QVariantMap, bytes QByteArray.
class QtSettings : public Settings {
 public:
  // The default file: $XDG_CONFIG_HOME/Zendra/com.zendra.Zendra.conf.
  QtSettings();
  explicit QtSettings(const QString& filePath);

  std::optional<toolkit::EncodableValue> value(const std::string& key) const override;
  void setValue(const std::string& key, const toolkit::EncodableValue& value) override;
  void remove(const std::string& key) override;

 private:
  mutable QSettings settings_;
};

}  // namespace zendra::platform
