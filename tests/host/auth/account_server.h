// A scripted account service on 127.0.0.1 for the account-session tests, and the capture of
// everything the host logs (Qt messages and stderr) so tests can check what was written.
#pragma once

#include <httplib.h>

#include <QString>
#include <QUrl>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zendra::testing {

// Every secret the auth tests use (passwords, tokens, emails, reply bodies) contains this, so
// the log audit can look for it.
inline constexpr const char* kSecretMarker = "s3cr3t";

// Holds server handlers until opened; opening is final.
class Gate {
 public:
  void open();
  // Waits until opened; answers false when `timeout` passed first.
  bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// An account service on 127.0.0.1 (port chosen by the system) under the base path /zendra.
// Endpoints answer token pairs by default: login and register "access-<n>-s3cr3t" /
// "refresh-<n>-s3cr3t" with a user, refresh the same without a user, logout 204.
class AccountServer {
 public:
  struct Received {
    std::string endpoint;  // "login", "refresh", ...
    std::string body;
    httplib::Headers headers;
  };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  AccountServer();
  // Opens every gate, then stops the server.
  ~AccountServer();

  QUrl baseURL() const;
  // Replaces the handler of v1/auth/<endpoint>.
  void on(const std::string& endpoint, Handler handler);
  // Answers `endpoint` with `status` and `body` after `gate` opens (when given).
  void reply(const std::string& endpoint, int status, std::string body,
             std::shared_ptr<Gate> gate = nullptr);
  // A gate that the destructor opens.
  std::shared_ptr<Gate> gate();

  std::vector<Received> requests() const;
  int count(const std::string& endpoint) const;
  // Waits (spinning the event loop) until `endpoint` was received `n` times.
  bool waitForRequests(const std::string& endpoint, int n);

  // A token-pair reply body; with a user when `userId` is non-empty.
  static std::string tokenPair(const std::string& access, const std::string& refresh,
                               const std::string& userId = {}, const std::string& email = {});

 private:
  void dispatch(const std::string& endpoint, const httplib::Request& request,
                httplib::Response& response);

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::vector<Received> requests_;
  std::vector<std::shared_ptr<Gate>> gates_;
  int issued_ = 0;
};

// The value of header `key` (any case), or the empty string.
inline std::string header(const httplib::Headers& headers, const std::string& key) {
  auto it = headers.find(key);
  return it == headers.end() ? std::string() : it->second;
}

// Everything logged through Qt since the test program started, in order.
std::vector<std::string> loggedLines();
// True when some logged line contains `text`.
bool logged(const std::string& text);

}  // namespace zendra::testing
