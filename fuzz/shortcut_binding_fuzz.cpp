// Feeds arbitrary stored values to the lookup binding's store as the user defaults hold them:
// a value the channel codec decodes (the in-memory defaults), or a whole settings file on disk
// (the desktop's defaults, which the user may edit). Reading must always give a valid binding
// of the lookup trigger, and what is stored afterwards must read back as that binding.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/trigger/shortcut_binding_store.h"
#include "host/trigger/shortcut_validator.h"
#include "platform/fake/settings_fake.h"
#include "platform/x11/settings_x11.h"
#include "toolkit/standard_codec.h"

using namespace zendra;

namespace {

void check(platform::Settings& settings) {
  host::ShortcutBindingStore store(settings);
  const host::ShortcutBinding binding = store.binding(host::kLookupTriggerActionId);
  if (binding.actionId != host::kLookupTriggerActionId) std::abort();
  if (!host::ShortcutValidator::isValid(binding)) std::abort();
  if (binding.displayLabel().empty()) std::abort();
  const auto again = host::ShortcutBinding::fromMap(binding.toMap());
  if (!again || !(*again == binding)) std::abort();
  if (!(host::ShortcutBindingStore(settings).binding(host::kLookupTriggerActionId) == binding))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const std::string key = host::ShortcutBindingStore::storeKey(host::kLookupTriggerActionId);
  if (data[0] & 1) {
    // Known and left out: Qt's own reader of serialised values in a settings file trusts the
    // element counts it finds, so a damaged "@Variant(" entry can make it reserve gigabytes
    // before it notices the data ends. The values the store writes and reads here are the
    // text forms and the maps of the in-memory branch below.
    if (bytes.contains("@Variant(")) return 0;
    // A settings file; a new name each time, since the settings cache files by name.
    static QTemporaryDir dir;
    static int serial = 0;
    const QString path = dir.filePath(QStringLiteral("defaults-%1.ini").arg(++serial));
    {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly)) std::abort();
      file.write(bytes);
    }
    {
      platform::QtSettings settings(path);
      check(settings);
    }
    QFile::remove(path);
  } else {
    const auto value = toolkit::StandardMessageCodec::decode(bytes);
    if (!value.ok()) return 0;
    platform::FakeSettings settings;
    settings.setValue(key, *value);
    check(settings);
  }
  return 0;
}
