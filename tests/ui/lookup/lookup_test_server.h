// A real HTTP server on 127.0.0.1 for lookup tests, with a scripted access-token host.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "toolkit/binary_messenger.h"
#include "toolkit/method_channel.h"
#include "ui/lookup/lookup_stream_event.h"

namespace zendra::ui::testing {

// A one-shot signal between the test thread and a server thread.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Answers true when opened within `timeout`.
  bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return open_; });
  }
  bool isOpen() {
    std::lock_guard lock(mutex_);
    return open_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// What the server saw of one request.
struct SeenRequest {
  std::string method;
  std::string target;
  std::string body;
  httplib::Headers headers;
};

// httplib on an ephemeral port, TCP_NODELAY like the reference service. Handlers run on
// server threads: guard shared state.
class TestHttpServer {
 public:
  TestHttpServer() {
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_timeout(1);  // so that stop() does not wait long on idle clients
    port_ = server_.bind_to_any_port("127.0.0.1");
  }
  ~TestHttpServer() { stop(); }

  httplib::Server& server() { return server_; }
  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/zendra/"; }

  void start() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }

  // Records a request (thread-safe) and answers its index.
  size_t record(const httplib::Request& request, std::string body) {
    std::lock_guard lock(mutex_);
    seen_.push_back({request.method, request.target, std::move(body), request.headers});
    return seen_.size() - 1;
  }
  std::vector<SeenRequest> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

// Accepts one connection on 127.0.0.1, keeps the request's exact bytes (head and body, read
// by Content-Length) and answers `reply` as a complete event stream. For checking bytes that
// a multipart-parsing server would not show.
class RawCaptureServer {
 public:
  explicit RawCaptureServer(std::string reply) : reply_(std::move(reply)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serveOne(); });
  }
  ~RawCaptureServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/zendra"; }
  // The request head (up to the blank line) and body, once the request was read.
  std::pair<std::string, std::string> request() {
    done_.wait(std::chrono::seconds(10));
    std::lock_guard lock(mutex_);
    return {head_, body_};
  }

 private:
  void serveOne() {
    int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t contentLength = 0;
    while (true) {
      if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
        std::string head = data.substr(0, headEnd);
        for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t at = head.find("content-length:");
        if (at != std::string::npos) contentLength = std::stoul(head.substr(at + 15));
      }
      if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength) break;
      ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      data.append(buffer, static_cast<size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      if (headEnd != std::string::npos) {
        head_ = data.substr(0, headEnd);
        body_ = data.substr(headEnd + 4);
      }
    }
    std::string response =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: " +
        std::to_string(reply_.size()) + "\r\nConnection: close\r\n\r\n" + reply_;
    ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
    ::close(connection);
    done_.open();
  }

  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string head_;
  std::string body_;
  Gate done_;
};

// The host side of "zendra/auth" answering getAccessToken with the scripted tokens in turn
// (the last one repeats) and recording each forceRefresh.
class TokenHost {
 public:
  explicit TokenHost(toolkit::BinaryMessenger& host) : channel_(host, "zendra/auth") {
    channel_.setMethodCallHandler(
        [this](const toolkit::MethodCall& call, toolkit::MethodResult result) {
          calls.push_back(call.method);
          if (call.method != "getAccessToken") {
            result.success();
            return;
          }
          const auto* force = call.arguments.find("forceRefresh");
          forceRefreshes.push_back(force && force->is<bool>() && *force->getIf<bool>());
          if (error) {
            result.error(error->first, error->second);
            return;
          }
          size_t index = std::min(forceRefreshes.size() - 1, tokens.size() - 1);
          result.success(tokens[index]);
        });
  }

  std::vector<toolkit::EncodableValue> tokens{std::string("token-1"), std::string("token-2")};
  std::optional<std::pair<std::string, std::string>> error;
  std::vector<bool> forceRefreshes;
  std::vector<std::string> calls;

 private:
  toolkit::MethodChannel channel_;
};

// The events of one stream until it ends, fails, or `keepGoing` answers false.
struct StreamRun {
  std::vector<LookupStreamEvent> events;
  std::string error;  // what() of the failure, empty when the stream ended normally
};

inline QCoro::Task<StreamRun> collect(
    QCoro::AsyncGenerator<LookupStreamEvent> stream,
    std::function<bool(const LookupStreamEvent&)> keepGoing = {}) {
  StreamRun run;
  try {
    auto it = co_await stream.begin();
    while (it != stream.end()) {
      run.events.push_back(*it);
      if (keepGoing && !keepGoing(run.events.back())) co_return run;
      co_await ++it;
    }
  } catch (const std::exception& error) {
    run.error = error.what();
  }
  co_return run;
}

}  // namespace zendra::ui::testing
