// BinaryMessenger: queued delivery of messages and replies between two ends of a link.
#include "toolkit/binary_messenger.h"

#include <QDebug>
#include <QMetaObject>

namespace zendra::toolkit {

// `sender` is the messenger whose caller is waiting: `handler` is later posted to its event loop,
// and nothing is posted once that messenger is gone.
BinaryReply::BinaryReply(QPointer<BinaryMessenger> sender, std::string channel,
                         BinaryReplyHandler handler)
    : sender_(std::move(sender)), channel_(std::move(channel)), handler_(std::move(handler)) {}

// The pending obligation moves with the reply: this one inherits answered_, while the source is
// marked answered with no handler, so its destructor sends nothing.
BinaryReply::BinaryReply(BinaryReply&& other) noexcept
    : sender_(std::move(other.sender_)),
      channel_(std::move(other.channel_)),
      handler_(std::move(other.handler_)),
      answered_(other.answered_) {
  other.answered_ = true;  // the moved-from reply owes nothing
  other.handler_ = nullptr;
}

// A reply that is still owed is answered with empty bytes before being overwritten, so its caller
// is not left waiting.
BinaryReply& BinaryReply::operator=(BinaryReply&& other) noexcept {
  if (this != &other) {
    if (!answered_ && handler_) send(QByteArray());
    sender_ = std::move(other.sender_);
    channel_ = std::move(other.channel_);
    handler_ = std::move(other.handler_);
    answered_ = other.answered_;
    other.answered_ = true;
    other.handler_ = nullptr;
  }
  return *this;
}

BinaryReply::~BinaryReply() {
  if (!answered_ && handler_) {
    qWarning().noquote() << "toolkit: reply on" << QString::fromStdString(channel_)
                         << "dropped unanswered; answering not implemented";
    send(QByteArray());
  }
}

// The handler is taken out before being posted, so a second send finds answered_ set. The handler
// always runs later from the sender's event loop, never inside this call.
void BinaryReply::send(const QByteArray& reply) {
  if (answered_) {
    qWarning().noquote() << "toolkit: second reply on" << QString::fromStdString(channel_)
                         << "ignored";
    Q_ASSERT_X(false, "BinaryReply::send", "a reply was answered twice");
    return;
  }
  answered_ = true;
  auto handler = std::move(handler_);
  handler_ = nullptr;
  if (!handler || sender_.isNull()) return;
  QMetaObject::invokeMethod(
      sender_.data(), [handler = std::move(handler), reply] { handler(reply); },
      Qt::QueuedConnection);
}

BinaryMessenger::BinaryMessenger(QObject* parent) : QObject(parent) {}

BinaryMessenger::~BinaryMessenger() = default;

// Each end holds the other through a QPointer, so once one is destroyed the other's sends get the
// immediate empty reply.
void BinaryMessenger::connect(BinaryMessenger& a, BinaryMessenger& b) {
  a.peer_ = &b;
  b.peer_ = &a;
}

void BinaryMessenger::send(const std::string& channel, const QByteArray& message,
                           BinaryReplyHandler onReply) {
  // The reply built on the peer's side keeps this guarded pointer, so it can post back here or
  // notice that this messenger is gone.
  QPointer<BinaryMessenger> self(this);
  if (peer_.isNull()) {
    // Nobody can ever answer: the caller still gets its one reply.
    if (onReply)
      QMetaObject::invokeMethod(
          this, [onReply = std::move(onReply)] { onReply(QByteArray()); }, Qt::QueuedConnection);
    return;
  }
  BinaryMessenger* peer = peer_.data();
  // Delivery is posted to the peer's event loop, and the BinaryReply is built only there, when the
  // message is handed to the peer's handler.
  QMetaObject::invokeMethod(
      peer,
      [peer, self, channel, message, onReply = std::move(onReply)]() mutable {
        peer->deliver(channel, message, BinaryReply(self, channel, std::move(onReply)));
      },
      Qt::QueuedConnection);
}

void BinaryMessenger::setHandler(const std::string& channel, BinaryMessageHandler handler) {
  if (handler)
    handlers_[channel] = std::move(handler);
  else
    handlers_.erase(channel);
}

bool BinaryMessenger::hasHandler(const std::string& channel) const {
  return handlers_.count(channel) > 0;
}

void BinaryMessenger::deliver(const std::string& channel, const QByteArray& message,
                              BinaryReply reply) {
  auto it = handlers_.find(channel);
  // With no handler on the channel, the empty reply means "not implemented" to the sender.
  if (it == handlers_.end()) {
    reply.send(QByteArray());
    return;
  }
  // A copy: the handler may replace or remove itself while it runs.
  BinaryMessageHandler handler = it->second;
  handler(message, std::move(reply));
}

// The two ends are connected to each other at once, so either can send as soon as the link exists.
MessengerLink::MessengerLink()
    : host_(std::make_unique<BinaryMessenger>()), app_(std::make_unique<BinaryMessenger>()) {
  BinaryMessenger::connect(*host_, *app_);
}

MessengerLink::~MessengerLink() = default;

}  // namespace zendra::toolkit
