// ServiceInstance: every part of zendra-service built from a configuration and bound to its
// address, ready to serve (used by the executable, the tests and the benchmark).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "service/credentials.h"
#include "service/service_config.h"
#include "toolkit/result.h"

namespace zendra::service {

class ServiceInstance {
 public:
  struct Options {
    PasswordCost passwordCost = PasswordCost::interactive();
    std::function<void(const std::string&)> log;  // request and start-up lines; default stderr
  };

  // Opens the account database, loads the OCR model, WordNet and CC-CEDICT (a missing
  // CC-CEDICT only leaves the Chinese words out, with a log line) and binds the address.
  static Result<std::unique_ptr<ServiceInstance>, std::string> create(const ServiceConfig& config,
                                                                      Options options);
  ~ServiceInstance();

  int port() const;
  // "http://HOST:PORT/zendra".
  std::string baseUrl() const;
  // Serves until stop(); blocks.
  bool serve();
  // Stops serve() from any thread.
  void stop();

 private:
  struct Parts;
  explicit ServiceInstance(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace zendra::service
