// EventChannel: listen/cancel calls one way, event envelopes the other.
#include "toolkit/event_channel.h"

#include "toolkit/method_channel.h"

namespace zendra::toolkit {
namespace {

// Shared between the channel and the sink it handed out; `active` turns false on cancel or
// when a newer listen replaces this subscription.
struct SinkState {
  // A QPointer, so a sink that outlives its messenger drops events instead of sending through a
  // dangling pointer.
  QPointer<BinaryMessenger> messenger;
  std::string channel;
  bool active = true;
};

class ChannelEventSink : public EventSink {
 public:
  explicit ChannelEventSink(std::shared_ptr<SinkState> state) : state_(std::move(state)) {}

  void success(const EncodableValue& event) override {
    post(StandardMethodCodec::encodeSuccessEnvelope(event));
  }
  void error(const std::string& code, const std::string& message,
             const EncodableValue& details) override {
    post(StandardMethodCodec::encodeErrorEnvelope({code, message, details}));
  }
  void endOfStream() override {
    // An empty message marks the end of the stream; the App-side handler in listen() maps it to
    // onDone. It is posted before active is cleared, because post() drops everything once
    // inactive.
    post(QByteArray());
    state_->active = false;
  }

 private:
  void post(const QByteArray& bytes) {
    // Events are sent with no reply handler.
    if (!state_->active || state_->messenger.isNull()) return;
    state_->messenger->send(state_->channel, bytes);
  }

  std::shared_ptr<SinkState> state_;
};

}  // namespace

EventSubscription::EventSubscription(BinaryMessenger* messenger, std::string channel)
    : messenger_(messenger), channel_(std::move(channel)) {}

EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : messenger_(other.messenger_), channel_(std::move(other.channel_)) {
  // A moved-from subscription has a null messenger, so its destructor's cancel() does nothing.
  other.messenger_ = nullptr;
}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
  if (this != &other) {
    // Any subscription this object already held is stopped before it takes over the other one.
    cancel();
    messenger_ = other.messenger_;
    channel_ = std::move(other.channel_);
    other.messenger_ = nullptr;
  }
  return *this;
}

EventSubscription::~EventSubscription() {
  cancel();
}

void EventSubscription::cancel() {
  if (!messenger_) return;
  // The local handler is removed first, so no event that arrives later reaches the callbacks. The
  // "cancel" call is then sent without waiting for a reply.
  messenger_->setHandler(channel_, nullptr);
  messenger_->send(channel_, StandardMethodCodec::encodeMethodCall({"cancel", {}}));
  messenger_ = nullptr;
}

EventChannel::EventChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(&messenger), name_(std::move(name)) {}

EventChannel::~EventChannel() {
  // Only a channel that set a handler clears the name, so a channel that never did leaves any
  // handler registered under the same name alone.
  if (hasHandler_) messenger_->setHandler(name_, nullptr);
}

void EventChannel::setStreamHandler(StreamHandler* handler) {
  hasHandler_ = handler != nullptr;
  if (!handler) {
    messenger_->setHandler(name_, nullptr);
    return;
  }
  // One shared slot that every copy of the handler lambda sees. It holds the state of the live
  // subscription, or null when nothing is listening.
  auto current = std::make_shared<std::shared_ptr<SinkState>>();
  QPointer<BinaryMessenger> messenger(messenger_);
  std::string name = name_;
  messenger_->setHandler(
      name_, [handler, current, messenger, name](const QByteArray& message, BinaryReply reply) {
        // If no branch below answers, the MethodResult's destructor answers "not implemented".
        MethodResult result(std::move(reply));
        auto call = StandardMethodCodec::decodeMethodCall(message);
        if (!call) {
          result.error("malformed_call", "Malformed method call: " + call.error().message);
          return;
        }
        if (call->method == "listen") {
          if (*current) {
            // A newer listener replaces the old one: the old sink goes quiet first.
            (*current)->active = false;
            current->reset();
            // The old sink is silenced before onCancel, so events it sends from inside onCancel
            // are dropped.
            handler->onCancel({});
          }
          auto state = std::make_shared<SinkState>();
          state->messenger = messenger;
          state->channel = name;
          *current = state;
          if (auto error =
                  handler->onListen(call->arguments, std::make_unique<ChannelEventSink>(state))) {
            // After a refused listen the sink goes quiet and the slot is cleared, so a later
            // "cancel" is answered "No active stream to cancel".
            state->active = false;
            current->reset();
            result.error(error->code, error->message, error->details);
            return;
          }
          result.success();
        } else if (call->method == "cancel") {
          if (!*current) {
            result.error("error", "No active stream to cancel");
            return;
          }
          (*current)->active = false;
          current->reset();
          if (auto error = handler->onCancel(call->arguments)) {
            result.error(error->code, error->message, error->details);
            return;
          }
          result.success();
        } else {
          result.notImplemented();
        }
      });
}

EventSubscription EventChannel::listen(const EncodableValue& arguments,
                                       std::function<void(const EncodableValue&)> onEvent,
                                       std::function<void(const MethodError&)> onError,
                                       std::function<void()> onDone) {
  // The handler is in place before "listen" is sent, so events the producer sends as soon as it
  // starts have somewhere to go.
  messenger_->setHandler(name_,
                         [onEvent, onError, onDone](const QByteArray& message, BinaryReply reply) {
                           // Each event message is acknowledged at once with an empty reply,
                           // whatever its content.
                           reply.send(QByteArray());
                           if (message.isEmpty()) {
                             if (onDone) onDone();
                             return;
                           }
                           MethodResponse envelope = StandardMethodCodec::decodeEnvelope(message);
                           if (envelope.isSuccess()) {
                             if (onEvent) onEvent(envelope.value());
                           } else if (onError) {
                             onError(envelope.methodError());
                           }
                         });
  // Only an error reply to the listen call reaches onError; a success reply is ignored.
  messenger_->send(name_, StandardMethodCodec::encodeMethodCall({"listen", arguments}),
                   [onError](const QByteArray& reply) {
                     MethodResponse r = StandardMethodCodec::decodeEnvelope(reply);
                     if (r.isError() && onError) onError(r.methodError());
                   });
  // The subscription holds just the messenger and the name; the callbacks live in the registered
  // handler until cancel() removes it.
  return EventSubscription(messenger_, name_);
}

}  // namespace zendra::toolkit
