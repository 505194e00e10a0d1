// Latency of a Left Option tap: from the X server receiving the key's release to the trigger
// event leaving the host on `zendra/hotkey`, through the raw-event session tap, the tap
// recogniser, the session check and the queued send. The floor, measured in the same run, is
// the round trip of an empty X request. Needs an X11 DISPLAY with XInput 2.2 and XTest.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <chrono>
#include <vector>

#include "host/trigger/lookup_trigger.h"
#include "platform/fake/settings_fake.h"
#include "platform/x11/event_monitors_x11.h"
#include "platform/x11/event_tap_x11.h"
#include "platform/x11/hot_keys_x11.h"

// Xlib last: its macros would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace zendra;

// The pointer as the host reads it when it sends.
class CursorScreens : public platform::Screens {
 public:
  std::vector<platform::ScreenInfo> screens() const override { return {}; }
  platform::Point mouseLocation() const override {
    const QPoint p = QCursor::pos();
    return {double(p.x()), double(p.y())};
  }
};

// Records when each trigger event leaves the host.
class TimingSink : public toolkit::EventSink {
 public:
  explicit TimingSink(std::vector<Clock::time_point>& sent) : sent_(sent) {}
  void success(const toolkit::EncodableValue&) override { sent_.push_back(Clock::now()); }
  void error(const std::string&, const std::string&, const toolkit::EncodableValue&) override {}
  void endOfStream() override {}

 private:
  std::vector<Clock::time_point>& sent_;
};

void reportMedian(benchmark::State& state, std::vector<double>& samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
  state.counters["p90_us"] = samples[samples.size() * 9 / 10] * 1e6;
}

// Baseline: an empty request and its reply (GetInputFocus, what XSync sends).
void BM_EmptyXRoundTrip(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    state.SkipWithError("needs an X11 DISPLAY");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    XSync(display, False);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    samples.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  reportMedian(state, samples);
  XCloseDisplay(display);
}
BENCHMARK(BM_EmptyXRoundTrip)->UseManualTime()->Iterations(500);

// Subject: a Left Option tap while another application is active.
void BM_KeyReleaseToTriggerEvent(benchmark::State& state) {
  Display* keyboard = XOpenDisplay(nullptr);  // plays the user's keyboard
  if (!keyboard || !platform::AccessibilityPermission().isTrusted()) {
    state.SkipWithError("needs an X11 DISPLAY with XInput 2.2");
    return;
  }
  const KeyCode altL = XKeysymToKeycode(keyboard, XK_Alt_L);
  platform::FakeSettings settings;
  platform::X11EventMonitors monitors;
  platform::X11HotKeys hotKeys;
  auto timers = platform::createQtTimers();
  CursorScreens screens;
  host::LookupTriggerEnvironment env{settings, monitors, hotKeys, *timers, screens};
  env.makeEventTap = [] { return std::make_unique<platform::CGCommandEventTap>(); };
  env.makePermission = [] { return std::make_unique<platform::AccessibilityPermission>(); };
  env.isApplicationActive = [] { return false; };
  env.bringMainWindowForward = [] {};
  env.canAttemptAuthenticatedRequest = []() -> QCoro::Task<bool> { co_return true; };
  host::LookupTrigger trigger(std::move(env));
  trigger.loadLookupShortcutBinding();
  trigger.rebuildLookupTriggerMonitors();
  trigger.refreshLookupTriggerMonitor();
  std::vector<Clock::time_point> sent;
  trigger.onListen({}, std::make_unique<TimingSink>(sent));

  std::vector<double> samples;
  for (auto _ : state) {
    const size_t before = sent.size();
    XTestFakeKeyEvent(keyboard, altL, True, CurrentTime);
    XSync(keyboard, False);  // the press is in before the release is timed
    QCoreApplication::processEvents();
    const auto released = Clock::now();
    XTestFakeKeyEvent(keyboard, altL, False, CurrentTime);
    XFlush(keyboard);
    const auto deadline = released + std::chrono::seconds(2);
    while (sent.size() == before && Clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (sent.size() == before) {
      state.SkipWithError("no trigger event within 2 s");
      break;
    }
    const double seconds = std::chrono::duration<double>(sent.back() - released).count();
    samples.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  reportMedian(state, samples);
  XCloseDisplay(keyboard);
}
BENCHMARK(BM_KeyReleaseToTriggerEvent)->UseManualTime()->Iterations(500);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
