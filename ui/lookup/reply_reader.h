// Reading QNetworkReply objects from coroutines: progress waits with deadlines, bodies, guards.
#pragma once

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zendra::ui {

// A transport failure (refused or dropped connection, TLS error, a reply that vanished).
class NetworkException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Owns a reply: when reset or destroyed it aborts the reply if it is still running and deletes
// it from the event loop, so that stopping to listen releases the connection (the server sees it
// closed). A reply its network manager already destroyed (the client going away mid-lookup) is
// left alone.
class ReplyHandle {
 public:
  ReplyHandle() = default;
  explicit ReplyHandle(QNetworkReply* reply) : reply_(reply) {}
  ReplyHandle(ReplyHandle&& other) noexcept : reply_(other.release()) {}
  ReplyHandle& operator=(ReplyHandle&& other) noexcept;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;
  ~ReplyHandle() { reset(); }

  // The reply, or null once it is released or destroyed.
  QNetworkReply* get() const { return reply_.data(); }
  QNetworkReply* operator->() const { return reply_.data(); }
  // Aborts and deletes the current reply (if any, and still alive) and owns `reply` instead.
  void reset(QNetworkReply* reply = nullptr);
  // Gives up ownership without touching the reply.
  QNetworkReply* release();

 private:
  QPointer<QNetworkReply> reply_;
};

// Waits until the reply makes progress (request sent, headers, data, finished, destroyed) or
// `limit` passes (a negative limit never passes). Answers false on time-out.
class ReplyProgress {
 public:
  ReplyProgress(QNetworkReply* reply, std::chrono::milliseconds limit);
  // Moved only before it is awaited (its connections, made then, point at this object).
  ReplyProgress(ReplyProgress&&) = default;
  ~ReplyProgress();

  bool await_ready() const;
  void await_suspend(std::coroutine_handle<> handle);
  bool await_resume();

 private:
  void wake(bool timedOut);
  void disconnectAll();

  QPointer<QNetworkReply> reply_;
  std::chrono::milliseconds limit_;
  std::coroutine_handle<> handle_;
  std::vector<QMetaObject::Connection> connections_;
  std::unique_ptr<QTimer> timer_;
  bool timedOut_ = false;
};

// The reply's HTTP status, or 0 when no response head has arrived.
int httpStatus(const QNetworkReply* reply);

// Waits until the request is sent (at most `sendLimit`; the stopwatch restarts then) and the
// response head has arrived (at most `headLimit`). Throws TimeoutException or, when the reply
// finished without a response, NetworkException.
QCoro::Task<void> waitForResponseHead(QNetworkReply* reply, std::chrono::milliseconds sendLimit,
                                      std::chrono::milliseconds headLimit,
                                      QElapsedTimer* stopwatch);

// Reads the rest of the body, within `limit` in all (negative: no limit).
QCoro::Task<QByteArray> readWholeBody(QNetworkReply* reply, std::chrono::milliseconds limit);

// The body of a successful reply as strict UTF-8 text, chunk by chunk as it arrives. Each
// wait for more data may take at most `idleLimit` (negative: no limit). Throws
// Utf8DecodeError, NetworkException or TimeoutException. Destroying the generator aborts the
// reply.
QCoro::AsyncGenerator<std::string> decodedBody(ReplyHandle reply,
                                               std::chrono::milliseconds idleLimit);

}  // namespace zendra::ui
