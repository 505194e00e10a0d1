// MethodChannel: named method calls over a BinaryMessenger, answered exactly once.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/binary_messenger.h"
#include "toolkit/standard_codec.h"

namespace zendra::toolkit {

// The answer to one method call. Move-only; answer it exactly once with success, error or
// notImplemented, now or much later. Destroyed unanswered, it answers "not implemented".
class MethodResult {
 public:
  explicit MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}
  MethodResult(MethodResult&&) noexcept = default;
  MethodResult& operator=(MethodResult&&) noexcept = default;

  void success(const EncodableValue& value = {});
  void error(const std::string& code, const std::string& message,
             const EncodableValue& details = {});
  void notImplemented();
  bool isAnswered() const { return reply_.isAnswered(); }

 private:
  BinaryReply reply_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodResult result)>;

// Awaitable reply of MethodChannel::call; resumes the awaiting coroutine on the event loop.
class MethodResponseAwaiter {
 public:
  MethodResponseAwaiter(BinaryMessenger* messenger, std::string channel, QByteArray message);
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle);
  MethodResponse await_resume();

 private:
  BinaryMessenger* messenger_;
  std::string channel_;
  QByteArray message_;
  std::shared_ptr<std::optional<MethodResponse>> response_;
};

// A named method channel on one messenger. Owns nothing, cannot be copied; the messenger must
// outlive it. Destroying the channel unregisters its handler.
//
//   MethodChannel ocr(messenger, "zendra/ocr");
//   MethodResponse r = co_await ocr.call("hideOverlay");
class MethodChannel {
 public:
  MethodChannel(BinaryMessenger& messenger, std::string name);
  ~MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const std::string& name() const { return name_; }
  BinaryMessenger& messenger() const { return *messenger_; }

  // Incoming calls. A call whose bytes cannot be decoded is answered with the error code
  // "malformed_call". A null handler unregisters.
  void setMethodCallHandler(MethodCallHandler handler);

  // Outgoing calls; `onResponse` runs once, on the event loop.
  void invokeMethod(const std::string& method, const EncodableValue& arguments = {},
                    std::function<void(const MethodResponse&)> onResponse = {});
  MethodResponseAwaiter call(const std::string& method, const EncodableValue& arguments = {});

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  bool hasHandler_ = false;
};

}  // namespace zendra::toolkit
