// A scripted host for the main window's tests: answers the App's channels from test scripts.
#include "tests/ui/main_window/scripted_host.h"

namespace zendra::testing {

// UpdaterEvents keeps the one event sink of the updater event channel. The sink is set when the
// App starts listening and cleared when it cancels, so sendUpdate and isUpdaterListened both read
// listener state from whether it is null.
class ScriptedHost::UpdaterEvents : public toolkit::StreamHandler {
 public:
  std::optional<toolkit::MethodError> onListen(
      const EncodableValue&, std::unique_ptr<toolkit::EventSink> events) override {
    // A second listen replaces the earlier sink, so events always go to the latest listener.
    sink = std::move(events);
    return std::nullopt;
  }
  std::optional<toolkit::MethodError> onCancel(const EncodableValue&) override {
    // With the sink gone, sendUpdate drops events until the App listens again.
    sink.reset();
    return std::nullopt;
  }
  std::unique_ptr<toolkit::EventSink> sink;
};

ScriptedHost::ScriptedHost(toolkit::BinaryMessenger& host)
    : updaterHandler_(std::make_unique<UpdaterEvents>()) {
  // Each method channel sends every call to handle with its own name captured, so one script
  // table, keyed by "channel method", serves all three channels.
  for (const char* name : {"zendra/auth", "zendra/main_window", "zendra/updater"}) {
    auto channel = std::make_unique<toolkit::MethodChannel>(host, name);
    const std::string channelName = name;
    // Capturing this holds because channels_ is owned by this host and destroyed with it.
    channel->setMethodCallHandler([this, channelName](const MethodCall& call, MethodResult result) {
      handle(channelName, call, std::move(result));
    });
    channels_.push_back(std::move(channel));
  }
  updaterEvents_ = std::make_unique<toolkit::EventChannel>(host, "zendra/updater_events");
  // The channel gets only a raw pointer; the handler itself stays owned by updaterHandler_.
  updaterEvents_->setStreamHandler(updaterHandler_.get());

  // These default scripts answer at once; a test can replace one with on, reply or fail, or remove
  // one with hold so its calls stay pending.
  reply("zendra/auth", "configureBaseUrl", {});
  reply("zendra/auth", "restoreSession", EncodableMap{{"authenticated", false}});
  reply("zendra/auth", "logout", EncodableMap{{"authenticated", false}});
  reply("zendra/main_window", "setTextInputFocused", {});
  reply("zendra/main_window", "getShortcutBinding", binding("Left Option"));
  reply("zendra/updater", "getCurrentVersion", EncodableMap{{"version", "1.0.0"}, {"build", "1"}});
  reply("zendra/updater", "checkForUpdates", {});
}

ScriptedHost::~ScriptedHost() {
  // Members are destroyed in reverse order of declaration, so updaterHandler_ goes before
  // updaterEvents_. Clearing the stream handler first keeps the channel from pointing at a
  // destroyed handler.
  updaterEvents_->setStreamHandler(nullptr);
}

void ScriptedHost::handle(const std::string& channel, const MethodCall& call, MethodResult result) {
  // For example, "zendra/auth" and "restoreSession" give the key "zendra/auth restoreSession".
  const std::string key = channel + " " + call.method;
  // Every call is recorded before dispatch, whether it is scripted or left pending.
  log_.push_back(key);
  calls_.emplace_back(channel, call);
  const auto script = scripts_.find(key);
  if (script == scripts_.end()) {
    // Unscripted results queue per key in arrival order, so answerPending and failPending always
    // answer the oldest.
    pending_[key].push_back(std::move(result));
    return;
  }
  script->second(call, std::move(result));
}

void ScriptedHost::on(const std::string& channel, const std::string& method, Script script) {
  // Replaces any earlier script for the key; it applies only to calls that arrive after this.
  scripts_[channel + " " + method] = std::move(script);
}

void ScriptedHost::reply(const std::string& channel, const std::string& method,
                         EncodableValue value) {
  // The value is captured by copy, so every later call receives the same reply.
  on(channel, method, [value](const MethodCall&, MethodResult result) { result.success(value); });
}

void ScriptedHost::fail(const std::string& channel, const std::string& method, std::string code,
                        std::string message) {
  on(channel, method,
     [code, message](const MethodCall&, MethodResult result) { result.error(code, message); });
}

void ScriptedHost::hold(const std::string& channel, const std::string& method) {
  // Only the script is removed. Calls already answered stay answered, and later calls start
  // queueing in handle.
  scripts_.erase(channel + " " + method);
}

size_t ScriptedHost::pendingCount(const std::string& channel, const std::string& method) const {
  const auto found = pending_.find(channel + " " + method);
  // A key never seen gives 0 without adding an entry to pending_.
  return found == pending_.end() ? 0 : found->second.size();
}

void ScriptedHost::answerPending(const std::string& channel, const std::string& method,
                                 EncodableValue value) {
  // operator[] creates an empty queue for an unknown key, and the early return then answers
  // nothing.
  auto& queue = pending_[channel + " " + method];
  if (queue.empty()) return;
  // The result is moved out before pop_front destroys the queue's element.
  MethodResult result = std::move(queue.front());
  queue.pop_front();
  result.success(value);
}

void ScriptedHost::failPending(const std::string& channel, const std::string& method,
                               std::string code, std::string message) {
  auto& queue = pending_[channel + " " + method];
  if (queue.empty()) return;
  MethodResult result = std::move(queue.front());
  queue.pop_front();
  result.error(code, message);
}

std::vector<MethodCall> ScriptedHost::calls(const std::string& channel,
                                            const std::string& method) const {
  std::vector<MethodCall> found;
  // Scans every recorded call in arrival order, so the result keeps the order the calls came in.
  for (const auto& [name, call] : calls_)
    if (name == channel && call.method == method) found.push_back(call);
  return found;
}

std::vector<bool> ScriptedHost::focusReports() const {
  std::vector<bool> reports;
  for (const MethodCall& call : calls("zendra/main_window", "setTextInputFocused")) {
    const EncodableValue* focused = call.arguments.find("focused");
    // A missing or non-bool "focused" counts as false; for example, {"focused": "yes"} reports
    // false.
    reports.push_back(focused && focused->getIf<bool>() && *focused->getIf<bool>());
  }
  return reports;
}

void ScriptedHost::sendUpdate(const EncodableValue& event) {
  if (updaterHandler_->sink) updaterHandler_->sink->success(event);
}

bool ScriptedHost::isUpdaterListened() const {
  return updaterHandler_->sink != nullptr;
}

EncodableMap ScriptedHost::session(const std::string& email) {
  // The user id is always "u-1"; only the email varies.
  return {{"authenticated", true}, {"user", EncodableMap{{"id", "u-1"}, {"email", email}}}};
}

EncodableMap ScriptedHost::binding(const std::string& label, int64_t keyCode) {
  // keyCode defaults to 58 in the declaration, and modifiers is always 0.
  return {{"actionId", "lookupTrigger"},
          {"kind", "modifierTap"},
          {"keyCode", keyCode},
          {"modifiers", int64_t{0}},
          {"displayLabel", label}};
}

}  // namespace zendra::testing
