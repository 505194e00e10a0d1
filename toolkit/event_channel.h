// EventChannel: a stream of events from the host to the App, between listen and cancel.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/binary_messenger.h"
#include "toolkit/standard_codec.h"

namespace zendra::toolkit {

// Sends events to the listening side. Events sent before the stream is listened to, or after
// it was cancelled (or replaced by a newer listen), are dropped.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void success(const EncodableValue& event) = 0;
  virtual void error(const std::string& code, const std::string& message,
                     const EncodableValue& details = {}) = 0;
  virtual void endOfStream() = 0;
};

// The producing side of an event channel. onListen receives the sink for this subscription;
// a returned error is sent back to the listener instead of success.
class StreamHandler {
 public:
  virtual ~StreamHandler() = default;
  virtual std::optional<MethodError> onListen(const EncodableValue& arguments,
                                              std::unique_ptr<EventSink> events) = 0;
  virtual std::optional<MethodError> onCancel(const EncodableValue& arguments) = 0;
};

// Stops a subscription when destroyed (or on cancel()). Move-only.
class EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(EventSubscription&& other) noexcept;
  EventSubscription& operator=(EventSubscription&& other) noexcept;
  ~EventSubscription();

  void cancel();
  bool isActive() const { return messenger_ != nullptr; }

 private:
  friend class EventChannel;
  EventSubscription(BinaryMessenger* messenger, std::string channel);

  BinaryMessenger* messenger_ = nullptr;  // null once cancelled
  std::string channel_;
};

// A named event channel on one messenger. The host side sets a stream handler (not owned; the
// channel's owner keeps it alive while set); the App side listens. Cannot be copied.
//
//   EventChannel hotkey(messenger, "zendra/hotkey");
//   auto subscription = hotkey.listen({}, [](const EncodableValue& e) { ... });
class EventChannel {
 public:
  EventChannel(BinaryMessenger& messenger, std::string name);
  ~EventChannel();
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  const std::string& name() const { return name_; }

  // Host side. A null handler unregisters.
  void setStreamHandler(StreamHandler* handler);

  // App side: asks the other end to start sending. `onError` gets error events and a failed
  // listen; `onDone` the end of the stream. The messenger must outlive the subscription.
  EventSubscription listen(const EncodableValue& arguments,
                           std::function<void(const EncodableValue&)> onEvent,
                           std::function<void(const MethodError&)> onError = {},
                           std::function<void()> onDone = {});

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  bool hasHandler_ = false;
};

}  // namespace zendra::toolkit
