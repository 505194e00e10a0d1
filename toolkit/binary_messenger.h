// BinaryMessenger: one end of an engine's message link between the host and the App.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zendra::toolkit {

class BinaryMessenger;

// Called with the reply bytes; the empty byte string means "not implemented".
using BinaryReplyHandler = std::function<void(const QByteArray& reply)>;

// The answer to one incoming message. Move-only; answered exactly once. A second answer is a
// programming error (asserted in debug builds, ignored with a log line otherwise). A reply
// destroyed unanswered answers "not implemented", so that no caller waits forever.
// Must be answered on the thread of the messenger that received the message (the GUI thread).
class BinaryReply {
 public:
  BinaryReply() = default;
  BinaryReply(QPointer<BinaryMessenger> sender, std::string channel, BinaryReplyHandler handler);
  BinaryReply(BinaryReply&& other) noexcept;
  BinaryReply& operator=(BinaryReply&& other) noexcept;
  BinaryReply(const BinaryReply&) = delete;
  BinaryReply& operator=(const BinaryReply&) = delete;
  ~BinaryReply();

  void send(const QByteArray& reply);
  bool isAnswered() const { return answered_; }

 private:
  QPointer<BinaryMessenger> sender_;
  std::string channel_;
  BinaryReplyHandler handler_;
  bool answered_ = false;  // true once send() ran, or for a reply nobody waits for
};

// Handles one incoming message on a channel; `reply` may be kept and answered later.
using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

// One end of a link. `send` delivers to the handler registered under the same channel name on
// the other end. Every delivery (message and reply) is posted to the event loop, never run
// inside the call that sent it, in both directions. A message for a channel without a handler
// is answered "not implemented". Lives on the GUI thread.
class BinaryMessenger : public QObject {
 public:
  explicit BinaryMessenger(QObject* parent = nullptr);
  ~BinaryMessenger() override;

  void send(const std::string& channel, const QByteArray& message, BinaryReplyHandler onReply = {});
  // Registers `handler` for `channel`, replacing any previous one; a null handler unregisters.
  void setHandler(const std::string& channel, BinaryMessageHandler handler);
  bool hasHandler(const std::string& channel) const;

  // Connects two ends of a link; each sends to the other.
  static void connect(BinaryMessenger& a, BinaryMessenger& b);

 private:
  void deliver(const std::string& channel, const QByteArray& message, BinaryReply reply);

  QPointer<BinaryMessenger> peer_;
  std::map<std::string, BinaryMessageHandler> handlers_;
};

// Both ends of one engine's link: the host registers and sends on `host()`, the App on `app()`.
class MessengerLink {
 public:
  MessengerLink();
  ~MessengerLink();
  MessengerLink(const MessengerLink&) = delete;
  MessengerLink& operator=(const MessengerLink&) = delete;

  BinaryMessenger& host() { return *host_; }
  BinaryMessenger& app() { return *app_; }

 private:
  std::unique_ptr<BinaryMessenger> host_;
  std::unique_ptr<BinaryMessenger> app_;
};

}  // namespace zendra::toolkit
