// HttpServer: the service's HTTP API under /zendra: accounts, lookups as event streams,
// pronunciations and their audio, with bearer-token checks and one log line per request.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "service/lookup_upload.h"
#include "toolkit/result.h"

namespace zendra::service {

class AccountStore;
class LookupPipeline;
class PronunciationStore;
class Speech;

// What the server borrows; everything must outlive it.
struct ServiceParts {
  AccountStore& accounts;
  LookupPipeline& lookups;
  PronunciationStore& pronunciations;
  Speech& speech;
};

class HttpServer {
 public:
  static constexpr const char* kPrefix = "/zendra";

  // `log` receives one line per request (method, path without query, status, duration).
  explicit HttpServer(ServiceParts parts, UploadLimits limits = {},
                      std::function<void(const std::string&)> log = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds to host:port; port 0 picks a free port. Answers the bound port.
  Result<int, std::string> bind(const std::string& host, int port);
  // Serves on the bound socket until stop(); blocks. False when serving failed to start.
  bool serve();
  // Stops serve() from any thread.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zendra::service
