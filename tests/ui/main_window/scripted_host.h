// A scripted host for the main window's tests: answers the App's channels from test scripts.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/binary_messenger.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

namespace zendra::testing {

using toolkit::EncodableList;
using toolkit::EncodableMap;
using toolkit::EncodableValue;
using toolkit::MethodCall;
using toolkit::MethodResult;

// Plays the host on the host end of a link: registers `zendra/auth`, `zendra/main_window`,
// `zendra/updater` and `zendra/updater_events`, records every call in order, and answers each
// method with its script. A method without a script keeps its reply pending until the test
// answers it; by default the host answers like a fresh, signed-out installation.
class ScriptedHost {
 public:
  using Script = std::function<void(const MethodCall& call, MethodResult result)>;

  explicit ScriptedHost(toolkit::BinaryMessenger& host);
  ~ScriptedHost();

  // Answers `method` on `channel` with `script` from now on.
  void on(const std::string& channel, const std::string& method, Script script);
  void reply(const std::string& channel, const std::string& method, EncodableValue value);
  void fail(const std::string& channel, const std::string& method, std::string code,
            std::string message);
  // Keeps the replies of `method` pending; answerPending() answers the oldest.
  void hold(const std::string& channel, const std::string& method);
  // Drops every held reply; each is answered "not implemented" so no caller waits forever.
  void dropPending() { pending_.clear(); }
  size_t pendingCount(const std::string& channel, const std::string& method) const;
  void answerPending(const std::string& channel, const std::string& method, EncodableValue value);
  void failPending(const std::string& channel, const std::string& method, std::string code,
                   std::string message);

  // Calls received so far, as "channel method", in order; and the calls of one method.
  const std::vector<std::string>& log() const { return log_; }
  std::vector<MethodCall> calls(const std::string& channel, const std::string& method) const;
  // The "focused" values of every "setTextInputFocused" so far.
  std::vector<bool> focusReports() const;

  // Sends an event on `zendra/updater_events` (dropped unless the App listens).
  void sendUpdate(const EncodableValue& event);
  bool isUpdaterListened() const;

  // A signed-in session snapshot map.
  static EncodableMap session(const std::string& email);
  // A binding map with `label`.
  static EncodableMap binding(const std::string& label, int64_t keyCode = 58);

 private:
  class UpdaterEvents;
  void handle(const std::string& channel, const MethodCall& call, MethodResult result);

  std::vector<std::unique_ptr<toolkit::MethodChannel>> channels_;
  std::unique_ptr<toolkit::EventChannel> updaterEvents_;
  std::unique_ptr<UpdaterEvents> updaterHandler_;
  std::map<std::string, Script> scripts_;
  std::map<std::string, std::deque<MethodResult>> pending_;
  std::vector<std::string> log_;
  std::vector<std::pair<std::string, MethodCall>> calls_;
};

}  // namespace zendra::testing
