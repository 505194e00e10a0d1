// MethodChannel: encoding of calls and replies on top of the messenger.
#include "toolkit/method_channel.h"

namespace zendra::toolkit {

void MethodResult::success(const EncodableValue& value) {
  // The success envelope is a 0 byte followed by the value.
  reply_.send(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodResult::error(const std::string& code, const std::string& message,
                         const EncodableValue& details) {
  reply_.send(StandardMethodCodec::encodeErrorEnvelope({code, message, details}));
}

void MethodResult::notImplemented() {
  // An empty reply means "not implemented"; decodeEnvelope maps empty bytes back to that answer.
  reply_.send(QByteArray());
}

// response_ is shared with the reply callback, so the slot stays valid even if the reply arrives
// after this awaiter is gone.
MethodResponseAwaiter::MethodResponseAwaiter(BinaryMessenger* messenger, std::string channel,
                                             QByteArray message)
    : messenger_(messenger),
      channel_(std::move(channel)),
      message_(std::move(message)),
      response_(std::make_shared<std::optional<MethodResponse>>()) {}

// await_ready is always false, so the coroutine is already suspended when the message is sent, and
// resuming it from the reply callback is valid.
void MethodResponseAwaiter::await_suspend(std::coroutine_handle<> handle) {
  messenger_->send(channel_, message_, [response = response_, handle](const QByteArray& reply) {
    *response = StandardMethodCodec::decodeEnvelope(reply);
    handle.resume();
  });
}

MethodResponse MethodResponseAwaiter::await_resume() {
  // This runs only after the callback has filled the slot.
  return std::move(**response_);
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(&messenger), name_(std::move(name)) {}

MethodChannel::~MethodChannel() {
  if (hasHandler_) messenger_->setHandler(name_, nullptr);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  hasHandler_ = static_cast<bool>(handler);
  if (!handler) {
    messenger_->setHandler(name_, nullptr);
    return;
  }
  messenger_->setHandler(
      name_, [handler = std::move(handler)](const QByteArray& message, BinaryReply reply) {
        // The call is decoded first; undecodable bytes get a "malformed_call" error and never
        // reach the handler.
        auto call = StandardMethodCodec::decodeMethodCall(message);
        MethodResult result(std::move(reply));
        if (!call) {
          result.error("malformed_call", "Malformed method call: " + call.error().message);
          return;
        }
        // The handler takes ownership of the result and may answer it later.
        handler(*call, std::move(result));
      });
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 std::function<void(const MethodResponse&)> onResponse) {
  BinaryReplyHandler replyHandler;
  // Without onResponse, an empty reply handler is passed and no reply is decoded.
  if (onResponse)
    replyHandler = [onResponse = std::move(onResponse)](const QByteArray& reply) {
      onResponse(StandardMethodCodec::decodeEnvelope(reply));
    };
  messenger_->send(name_, StandardMethodCodec::encodeMethodCall({method, arguments}),
                   std::move(replyHandler));
}

MethodResponseAwaiter MethodChannel::call(const std::string& method,
                                          const EncodableValue& arguments) {
  // The message is encoded now but sent only when the awaiter is co_awaited.
  return MethodResponseAwaiter(messenger_, name_,
                               StandardMethodCodec::encodeMethodCall({method, arguments}));
}

}  // namespace zendra::toolkit
