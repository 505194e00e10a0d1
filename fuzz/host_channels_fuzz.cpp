// Drives every channel handler of the host as an App would, with arbitrary arguments: the
// input is a script of method calls (a real or an arbitrary method name, argument bytes the
// host's codec decodes), key and mouse events, hot-key presses and clock steps, played against
// a fresh delegate on the fake platform. Every call must be answered, nothing may crash or leak.
// The account service is a closed port on 127.0.0.1 and every other address goes to that port
// through the application proxy, so no call leaves the machine.
#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpServer>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/shell/app_delegate.h"
#include "host/shell/main_window.h"
#include "platform/fake/audio_player_fake.h"
#include "platform/fake/compositing_fake.h"
#include "platform/fake/event_monitors_fake.h"
#include "platform/fake/event_tap_fake.h"
#include "platform/fake/hot_keys_fake.h"
#include "platform/fake/screen_capture_fake.h"
#include "platform/fake/screens_fake.h"
#include "platform/fake/settings_fake.h"
#include "platform/fake/timers_fake.h"
#include "platform/fake/workspace_fake.h"
#include "toolkit/engine.h"
#include "toolkit/standard_codec.h"

using namespace zendra;
using namespace std::chrono_literals;

namespace {

// The App's view of one channel: which engine carries it and the methods its handler knows.
struct Channel {
  bool panelEngine;
  const char* name;
  std::vector<const char*> methods;
};

const std::vector<Channel> kChannels = {
    {false,
     "zendra/auth",
     {"configureBaseUrl", "restoreSession", "register", "login", "logout", "getAccessToken"}},
    {true,
     "zendra/auth",
     {"configureBaseUrl", "restoreSession", "register", "login", "logout", "getAccessToken"}},
    {false,
     "zendra/main_window",
     {"setTextInputFocused", "getShortcutBinding", "recordShortcut", "resetShortcutBinding"}},
    {false,
     "zendra/updater",
     {"getCurrentVersion", "getState", "checkForUpdates", "installAndRelaunch"}},
    {false, "zendra/updater_events", {"listen", "cancel"}},
    {true,
     "zendra/ocr",
     {"captureImageAtPointer", "showOverlay", "resizeOverlay", "hideOverlay", "beginOverlayDrag",
      "playPronunciation"}},
    {true, "zendra/hotkey", {"listen", "cancel"}},
};

toolkit::EngineContext* mainContext = nullptr;
toolkit::EngineContext* panelContext = nullptr;

int mainEntry(toolkit::EngineContext* context) {
  mainContext = context;
  return 0;
}

int panelEntry(toolkit::EngineContext* context) {
  panelContext = context;
  return 0;
}

// Reads the script front to back; past the end every read is zero or empty.
class Script {
 public:
  Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool atEnd() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
  QByteArray bytes(size_t length) {
    length = std::min(length, size_ - std::min(at_, size_));
    QByteArray out(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(length));
    at_ += length;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A delegate on the fake platform, started as the program starts it.
struct Host {
  platform::FakeScreens screens;
  platform::FakeEventMonitors monitors;
  platform::FakeTimers timers;
  platform::FakeSettings settings;
  platform::FakeCompositing compositing;
  platform::FakeScreenCapture screenCapture;
  platform::FakeAudioPlayback audio;
  platform::FakeWorkspace workspace;
  platform::FakeHotKeys hotKeys;
  std::unique_ptr<host::AppDelegate> delegate;
  std::unique_ptr<host::MainWindow> window;

  Host() {
    mainContext = panelContext = nullptr;
    screens.setScreens(
        {platform::FakeScreens::make({0, 0, 1440, 900}, {0, 0, 1440, 875}, 900, 1, 1, "Primary")});
    host::HostPlatform p;
    p.screens = &screens;
    p.eventMonitors = &monitors;
    p.timers = &timers;
    p.settings = &settings;
    p.compositing = &compositing;
    p.screenCapture = &screenCapture;
    p.audioPlayback = &audio;
    p.workspace = &workspace;
    p.hotKeys = &hotKeys;
    p.makeCommandEventTap = [] { return std::make_unique<platform::FakeCommandEventTap>(); };
    p.makeAccessibilityPermission = [] {
      return std::make_unique<platform::FakeAccessibilityPermission>(true);
    };
    const host::EngineStarter starter = [](const std::string& name, const std::string& entry) {
      return toolkit::Engine::start(entry == "main" ? &mainEntry : &panelEntry, name, entry);
    };
    delegate = std::make_unique<host::AppDelegate>(p, starter);
    window = std::make_unique<host::MainWindow>(starter, delegate.get());
    if (!window->awakeFromNib().ok() || !mainContext || !panelContext) std::abort();
    delegate->applicationDidFinishLaunching();
  }

  ~Host() {
    delegate->applicationWillTerminate();
    delegate.reset();
    window.reset();
  }
};

// The calls sent and not yet answered, by description.
struct Pending {
  std::vector<std::shared_ptr<std::string>> calls;
  void add(toolkit::BinaryMessenger& messenger, const std::string& channel,
           const QByteArray& message, const std::string& description) {
    auto slot = std::make_shared<std::string>(description);
    calls.push_back(slot);
    messenger.send(channel, message, [slot](const QByteArray&) { slot->clear(); });
  }
  bool allAnswered() const {
    for (const auto& c : calls)
      if (!c->empty()) return false;
    return true;
  }
};

platform::InputEvent scriptedEvent(Script& script) {
  static const int kTypes[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 25, 26, 27};
  platform::InputEvent event;
  event.type = kTypes[script.byte() % std::size(kTypes)];
  event.keyCode = script.byte();
  event.modifierFlags = uint64_t{script.byte()} << 16;
  event.isRepeat = script.byte() & 1;
  event.x = script.word() % 1600;
  event.y = script.word() % 1000;
  const QByteArray text = script.bytes(script.byte() % 4);
  event.characters = event.charactersIgnoringModifiers = text.toStdString();
  return event;
}

void pump() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void call(Script& script, Pending& pending) {
  const Channel& channel = kChannels[script.byte() % kChannels.size()];
  const uint8_t selector = script.byte();
  std::string method;
  if (selector < 0xE0)
    method = channel.methods[selector % channel.methods.size()];
  else
    method = script.bytes(script.byte() % 24).toStdString();
  // The method name as the codec writes it, then argument bytes as they come: the host's codec
  // decides whether they are a value.
  QByteArray message = toolkit::StandardMessageCodec::encode(toolkit::EncodableValue(method));
  message += script.bytes(script.word() % 512);
  auto& messenger = *(channel.panelEngine ? panelContext : mainContext)->messenger;
  pending.add(messenger, channel.name, message, std::string(channel.name) + " " + method);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("ZENDRA_PLATFORM", "fake", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Lives to the end of the process: Qt cannot destroy an application from exit handlers.
  static QApplication* app = new QApplication(*argc, *argv);
  (void)app;
  // A port that refuses connections: the account service, and the proxy for every other host.
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) std::abort();
  const quint16 closedPort = probe.serverPort();
  probe.close();
  const QByteArray base = "http://127.0.0.1:" + QByteArray::number(closedPort) + "/zendra";
  setenv("ZENDRA_API_BASE_URL", base.constData(), 1);
  QNetworkProxy::setApplicationProxy(
      QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), closedPort));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script script(data, size);
  Pending pending;
  std::set<uint16_t> held;  // keys pressed in this application and not yet released
  {
    Host host;
    for (int step = 0; step < 48 && !script.atEnd(); ++step) {
      switch (script.byte() % 6) {
        case 0:
        case 1: call(script, pending); break;
        case 2: {
          const platform::InputEvent event = scriptedEvent(script);
          if (event.type == platform::kKeyDown) held.insert(event.keyCode);
          if (event.type == platform::kKeyUp) held.erase(event.keyCode);
          host.monitors.injectLocal(event);
          break;
        }
        case 3: host.monitors.injectGlobal(scriptedEvent(script)); break;
        case 4: host.hotKeys.press(script.byte(), uint32_t{script.byte()} << 8); break;
        case 5: host.timers.advance(std::chrono::milliseconds(script.word())); break;
      }
      pump();
    }
    // The user lets go of every key and ends a shortcut recording with Escape; time runs out
    // for everything else.
    platform::InputEvent key;
    key.type = platform::kKeyUp;
    for (uint16_t code : held) {
      key.keyCode = code;
      host.monitors.injectLocal(key);
    }
    key.keyCode = 53;
    QElapsedTimer clock;
    clock.start();
    while (!pending.allAnswered() && clock.elapsed() < 5000) {
      for (int type : {platform::kKeyDown, platform::kKeyUp}) {
        key.type = type;
        host.monitors.injectLocal(key);
      }
      host.timers.advance(1s);
      pump();
    }
    if (!pending.allAnswered()) {
      for (const auto& c : pending.calls)
        if (!c->empty()) std::fprintf(stderr, "unanswered call: %s\n", c->c_str());
      std::abort();
    }
  }
  // Replies of calls the host answered as it went away.
  pump();
  return 0;
}
