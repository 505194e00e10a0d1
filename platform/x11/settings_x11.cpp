// Settings on QSettings in the user's XDG config directory.
#include "platform/x11/settings_x11.h"

#include <QVariantList>
#include <QVariantMap>

#include "platform/backend.h"
#include "platform/fake/settings_fake.h"

namespace zendra::platform {
namespace {

using toolkit::EncodableValue;

// Converts recursively, so nested lists and maps become QVariantList and QVariantMap. Int widens
// to qlonglong, Bytes become a QByteArray and Null becomes an invalid QVariant.
QVariant toVariant(const EncodableValue& v) {
  using K = EncodableValue::Kind;
  switch (v.kind()) {
    case K::Null: return QVariant();
    case K::Bool: return QVariant(*v.getIf<bool>());
    case K::Int: return QVariant(static_cast<qlonglong>(*v.getIf<int64_t>()));
    case K::Double: return QVariant(*v.getIf<double>());
    case K::String: return QVariant(QString::fromStdString(*v.getIf<std::string>()));
    case K::Bytes: {
      const auto& b = *v.getIf<toolkit::EncodableBytes>();
      return QVariant(
          QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())));
    }
    case K::List: {
      QVariantList list;
      for (const auto& item : *v.getIf<toolkit::EncodableList>()) list << toVariant(item);
      return list;
    }
    case K::Map: {
      QVariantMap map;
      for (const auto& [key, item] : *v.getIf<toolkit::EncodableMap>())
        map.insert(QString::fromStdString(key), toVariant(item));
      return map;
    }
  }
  // This is reached only for a kind outside the cases above, and it answers an invalid QVariant.
  return QVariant();
}

// Maps a QVariant back to an EncodableValue. All integer types collapse to Int through toLongLong,
// Float widens to Double and a QStringList becomes a List of Strings. Any other type, such as a
// date, becomes Null.
EncodableValue fromVariant(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool: return EncodableValue(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return EncodableValue(static_cast<int64_t>(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return EncodableValue(v.toDouble());
    case QMetaType::QString: return EncodableValue(v.toString().toStdString());
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      return EncodableValue(toolkit::EncodableBytes(b.begin(), b.end()));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      toolkit::EncodableList list;
      for (const QVariant& item : v.toList()) list.push_back(fromVariant(item));
      return EncodableValue(std::move(list));
    }
    case QMetaType::QVariantMap: {
      toolkit::EncodableMap map;
      const QVariantMap m = v.toMap();
      for (auto it = m.begin(); it != m.end(); ++it)
        map.emplace(it.key().toStdString(), fromVariant(it.value()));
      return EncodableValue(std::move(map));
    }
    default: return EncodableValue();
  }
}

}  // namespace

// Uses an INI file in user scope, placed according to the organization and application names given
// here.
QtSettings::QtSettings()
    : settings_(QSettings::IniFormat, QSettings::UserScope, "Zendra", "com.zendra.Zendra") {}

// Uses the INI file at the given path instead of the user-scope location.
QtSettings::QtSettings(const QString& filePath) : settings_(filePath, QSettings::IniFormat) {}

std::optional<EncodableValue> QtSettings::value(const std::string& key) const {
  const QString k = QString::fromStdString(key);
  // Testing contains() first separates an absent key, which gives nothing, from a key that is
  // present, which is converted even if its value is null.
  if (!settings_.contains(k)) return std::nullopt;
  return fromVariant(settings_.value(k));
}

void QtSettings::setValue(const std::string& key, const EncodableValue& value) {
  settings_.setValue(QString::fromStdString(key), toVariant(value));
  // Flushing after each write puts the change on disk before the call returns.
  settings_.sync();
}

void QtSettings::remove(const std::string& key) {
  // QSettings::remove also drops every subkey under this key.
  settings_.remove(QString::fromStdString(key));
  settings_.sync();
}

std::unique_ptr<Settings> createSettings() {
  if (selectBackend() == Backend::Fake) return std::make_unique<FakeSettings>();
  return std::make_unique<QtSettings>();
}

}  // namespace zendra::platform
