// Reading QNetworkReply objects from coroutines.
#include "ui/lookup/reply_reader.h"

#include "ui/lookup/deadline.h"
#include "ui/lookup/strict_utf8.h"

namespace zendra::ui {

// Awaiters are always named locals here: GCC 12 may destroy a temporary awaiter twice.

using std::chrono::milliseconds;

// Ownership moves over from `other`; reset() then aborts and deletes the reply this handle held
// before, if it is still alive.
ReplyHandle& ReplyHandle::operator=(ReplyHandle&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

void ReplyHandle::reset(QNetworkReply* reply) {
  // QPointer is already null while the manager's destruction of the reply is under way.
  QNetworkReply* old = release();
  reply_ = reply;
  if (old == nullptr) return;
  // No blanket disconnect(): the reply's own signals carry the abort to the HTTP thread.
  if (old->isRunning()) old->abort();
  // Deleted from the event loop rather than at once, so a reset made inside one of the reply's own
  // signal handlers does not delete the sender while it is still emitting.
  old->deleteLater();
}

QNetworkReply* ReplyHandle::release() {
  QNetworkReply* reply = reply_.data();
  reply_.clear();
  return reply;
}

ReplyProgress::ReplyProgress(QNetworkReply* reply, milliseconds limit)
    : reply_(reply), limit_(limit) {}

ReplyProgress::~ReplyProgress() {
  disconnectAll();
}

// No suspension when there is nothing to wait for: the reply is gone, finished, or already holds
// unread bytes. await_resume then answers true because timedOut_ is still false.
bool ReplyProgress::await_ready() const {
  return reply_.isNull() || reply_->isFinished() || reply_->bytesAvailable() > 0;
}

// Only reached when await_ready said no, so reply_ is live here. Any of the five signals counts as
// progress; destroyed covers a reply deleted by its manager. With a negative limit no timer is
// made and only a signal can wake the coroutine; a limit of 0 fires on the next event-loop pass.
void ReplyProgress::await_suspend(std::coroutine_handle<> handle) {
  handle_ = handle;
  QNetworkReply* reply = reply_.data();
  auto wakeUp = [this] { wake(false); };
  connections_.push_back(QObject::connect(reply, &QNetworkReply::readyRead, wakeUp));
  connections_.push_back(QObject::connect(reply, &QNetworkReply::metaDataChanged, wakeUp));
  connections_.push_back(QObject::connect(reply, &QNetworkReply::requestSent, wakeUp));
  connections_.push_back(QObject::connect(reply, &QNetworkReply::finished, wakeUp));
  connections_.push_back(QObject::connect(reply, &QObject::destroyed, wakeUp));
  if (limit_.count() >= 0) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    connections_.push_back(
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { wake(true); }));
    timer_->start(limit_);
  }
}

bool ReplyProgress::await_resume() {
  return !timedOut_;
}

// The null check drops a second signal arriving before the disconnect. Disconnecting comes before
// resume because the resumed coroutine usually destroys this awaiter at once. Exchanging handle_
// out first makes a re-entrant wake a no-op.
void ReplyProgress::wake(bool timedOut) {
  if (!handle_) return;
  timedOut_ = timedOut;
  disconnectAll();
  std::exchange(handle_, {}).resume();
}

// Runs from wake() and again from the destructor; the second call finds nothing left to undo.
void ReplyProgress::disconnectAll() {
  for (const auto& connection : connections_) QObject::disconnect(connection);
  connections_.clear();
  if (timer_) {
    // The timer may be the sender that woke us: delete it from the event loop.
    timer_->stop();
    timer_.release()->deleteLater();
  }
}

int httpStatus(const QNetworkReply* reply) {
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

namespace {

// Clamped at zero so a spent budget gives an immediate time-out: limit 5000 ms with 5200 ms
// elapsed gives 0, not -200, which ReplyProgress would read as no limit at all.
milliseconds remaining(const QElapsedTimer& clock, milliseconds limit) {
  return std::max(milliseconds(0), limit - milliseconds(clock.elapsed()));
}

[[noreturn]] void failTransport(QNetworkReply* reply) {
  if (reply == nullptr) throw NetworkException("The network reply was destroyed");
  throw NetworkException(reply->errorString().toStdString());
}

}  // namespace

// `sent` is captured by reference, so onSent is disconnected on both the normal path and the
// time-out throw before this frame can end.
QCoro::Task<void> waitForResponseHead(QNetworkReply* reply, milliseconds sendLimit,
                                      milliseconds headLimit, QElapsedTimer* stopwatch) {
  QPointer<QNetworkReply> guard(reply);
  QElapsedTimer clock;
  clock.start();
  bool sent = false;
  QMetaObject::Connection onSent =
      QObject::connect(reply, &QNetworkReply::requestSent, [&sent] { sent = true; });
  // Phase one: the connection and the request; phase two: the response head.
  while (guard && !sent && httpStatus(reply) == 0 && !reply->isFinished()) {
    ReplyProgress progress(reply, remaining(clock, sendLimit));
    if (!co_await std::move(progress)) {
      QObject::disconnect(onSent);
      throw TimeoutException("sending the request", sendLimit);
    }
  }
  QObject::disconnect(onSent);
  if (guard && stopwatch) stopwatch->restart();
  // Each phase gets its own budget: the head wait starts from zero rather than from what the send
  // phase used.
  clock.restart();
  while (guard && httpStatus(reply) == 0 && !reply->isFinished()) {
    ReplyProgress progress(reply, remaining(clock, headLimit));
    if (!co_await std::move(progress))
      throw TimeoutException("waiting for the response", headLimit);
  }
  // A status of 0 here means the reply finished, or was destroyed, without a response head; a null
  // guard yields the "destroyed" message.
  if (!guard || httpStatus(reply) == 0) failTransport(guard.data());
}

// The clock is never restarted, so `limit` bounds all the waits together, not each one.
QCoro::Task<QByteArray> readWholeBody(QNetworkReply* reply, milliseconds limit) {
  QPointer<QNetworkReply> guard(reply);
  QElapsedTimer clock;
  clock.start();
  QByteArray body;
  while (true) {
    if (!guard) failTransport(nullptr);
    body += reply->readAll();
    // Ends only when the reply is finished and its buffer is drained, since data can still be
    // buffered after finished.
    if (reply->isFinished() && reply->bytesAvailable() == 0) co_return body;
    milliseconds wait = limit.count() < 0 ? milliseconds(-1) : remaining(clock, limit);
    ReplyProgress progress(reply, wait);
    if (!co_await std::move(progress)) throw TimeoutException("reading the response", limit);
  }
}

// The handle lives in the generator frame, so destroying the generator aborts and deletes the
// reply. Unlike readWholeBody, idleLimit applies to each wait on its own.
QCoro::AsyncGenerator<std::string> decodedBody(ReplyHandle reply, milliseconds idleLimit) {
  StrictUtf8Decoder decoder;
  while (true) {
    if (reply.get() == nullptr) failTransport(nullptr);
    QByteArray bytes = reply->readAll();
    if (!bytes.isEmpty()) {
      std::string text = decoder.decode(std::string_view(bytes.constData(), bytes.size()));
      // A chunk made only of the start of a split sequence decodes to empty text and is not
      // yielded; after any data the loop reads again before it waits.
      if (!text.empty()) co_yield std::move(text);
      continue;
    }
    if (reply->isFinished()) {
      // The transport error is checked before decoder.finish(), so a dropped connection is
      // reported as a NetworkException rather than as truncated UTF-8.
      if (reply->error() != QNetworkReply::NoError) failTransport(reply.get());
      decoder.finish();
      co_return;
    }
    ReplyProgress progress(reply.get(), idleLimit);
    if (!co_await std::move(progress))
      throw TimeoutException("waiting for more of the response", idleLimit);
  }
}

}  // namespace zendra::ui
