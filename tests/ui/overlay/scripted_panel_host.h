// A scripted host for the panel engine: answers "zendra/ocr" and "zendra/auth", sends trigger
// events on "zendra/hotkey", and records every call in order.
#pragma once

#include <QMutex>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/binary_messenger.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

namespace zendra::ui::testing {

// The host serves as the stream handler of the hotkey channel; the sink it holds from onListen
// until onCancel is the only route that triggers reach the engine.
class ScriptedPanelHost : public toolkit::StreamHandler {
 public:
  using Answer = std::function<void(const toolkit::MethodCall&, toolkit::MethodResult)>;

  // Both method channels send calls to answer, so calls_ holds the ocr and auth calls interleaved
  // in arrival order.
  explicit ScriptedPanelHost(toolkit::BinaryMessenger& host)
      : ocr_(host, "zendra/ocr"), auth_(host, "zendra/auth"), hotkey_(host, "zendra/hotkey") {
    ocr_.setMethodCallHandler([this](const toolkit::MethodCall& call, toolkit::MethodResult r) {
      answer(call, std::move(r));
    });
    auth_.setMethodCallHandler([this](const toolkit::MethodCall& call, toolkit::MethodResult r) {
      answer(call, std::move(r));
    });
    hotkey_.setStreamHandler(this);
  }
  // The stream handler is cleared before the host is destroyed, so the channel does not keep a
  // pointer to it.
  ~ScriptedPanelHost() override { hotkey_.setStreamHandler(nullptr); }

  // Scripted answers by method name; unscripted methods answer an empty success.
  void script(const std::string& method, Answer answer) { answers_[method] = std::move(answer); }

  // Every call received so far, in order.
  const std::vector<toolkit::MethodCall>& calls() const { return calls_; }
  std::vector<std::string> methods() const {
    std::vector<std::string> names;
    for (const auto& call : calls_) names.push_back(call.method);
    return names;
  }
  size_t count(const std::string& method) const {
    size_t n = 0;
    for (const auto& call : calls_) n += call.method == method;
    return n;
  }

  bool isListening() const { return sink_ != nullptr; }
  // A trigger sent before the engine listens is dropped, which is why callers wait on isListening
  // first.
  void sendTrigger(const toolkit::EncodableValue& event) {
    if (sink_) sink_->success(event);
  }
  void sendTriggerError(const std::string& code) {
    if (sink_) sink_->error(code, "trigger stream failed");
  }
  // The host's dismiss notice.
  void dismiss(const std::string& reason) {
    // The host calls into the engine on the ocr channel, in the opposite direction to the answered
    // calls.
    ocr_.invokeMethod("overlayDidDismiss", toolkit::EncodableMap{{"reason", reason}});
  }

  std::optional<toolkit::MethodError> onListen(const toolkit::EncodableValue&,
                                               std::unique_ptr<toolkit::EventSink> sink) override {
    sink_ = std::move(sink);
    return std::nullopt;
  }
  std::optional<toolkit::MethodError> onCancel(const toolkit::EncodableValue&) override {
    sink_.reset();
    return std::nullopt;
  }

 private:
  // The call is recorded before dispatch. A scripted answer may keep the result and never answer
  // it, while an unscripted method succeeds with no value.
  void answer(const toolkit::MethodCall& call, toolkit::MethodResult result) {
    calls_.push_back(call);
    auto it = answers_.find(call.method);
    if (it != answers_.end())
      it->second(call, std::move(result));
    else
      result.success();
  }

  toolkit::MethodChannel ocr_;
  toolkit::MethodChannel auth_;
  toolkit::EventChannel hotkey_;
  std::unique_ptr<toolkit::EventSink> sink_;
  std::map<std::string, Answer> answers_;
  std::vector<toolkit::MethodCall> calls_;
};

// Collects the lines printed through Qt's debug log while alive.
class LogCapture {
 public:
  // The message handler must be a plain function without captures, so it reaches this object
  // through the static instance(). Only one capture may be live at a time, and messages are not
  // passed on to the previous handler while it is.
  LogCapture() {
    instance() = this;
    previous_ =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
          if (instance()) instance()->add(message.toStdString());
        });
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    instance() = nullptr;
  }
  bool contains(const std::string& text) const {
    for (const auto& line : lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  size_t countStartingWith(const std::string& prefix) const {
    size_t n = 0;
    // A match of rfind at position 0 means the line starts with the prefix.
    for (const auto& line : lines()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  // The lines are returned as a copy taken under the lock, so callers can read them while the
  // network thread keeps adding.
  std::vector<std::string> lines() const {
    QMutexLocker lock(&mutex_);
    return lines_;
  }

 private:
  // Qt may log from its network thread as well.
  void add(std::string line) {
    QMutexLocker lock(&mutex_);
    lines_.push_back(std::move(line));
  }

  mutable QMutex mutex_;
  std::vector<std::string> lines_;
  static LogCapture*& instance() {
    static LogCapture* current = nullptr;
    return current;
  }
  QtMessageHandler previous_ = nullptr;
};

}  // namespace zendra::ui::testing
