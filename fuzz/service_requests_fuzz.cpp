// Sends arbitrary request bodies to the reference service over 127.0.0.1, as a client would: a
// JSON body to each account endpoint, or a multipart upload (with a valid access token) to the
// lookup stream. Every request must get a defined answer: never a server error, never silence.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "service/credentials.h"
#include "service/service_config.h"
#include "service/service_instance.h"

using namespace zendra::service;

namespace {

// The boundary the lookup requests declare; seeds and mutations carry it in their bodies.
constexpr const char* kBoundary = "zendra-fuzz-boundary";

// Serves until the process ends; never destroyed, since its thread serves to the last input.
ServiceInstance* service = nullptr;
std::string accessToken;

httplib::Client client() {
  httplib::Client c("127.0.0.1", service->port());
  c.set_read_timeout(30, 0);
  c.set_write_timeout(30, 0);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zendra-service-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ServiceConfig config;
  config.port = 0;
  config.databasePath = (dir / "accounts.sqlite").string();
  ServiceInstance::Options options;
  options.passwordCost = PasswordCost::minimum();
  options.log = [](const std::string&) {};
  auto instance = ServiceInstance::create(config, options);
  if (!instance) {
    std::fprintf(stderr, "service did not start: %s\n", instance.error().c_str());
    std::abort();
  }
  service = instance->release();
  std::thread([] { service->serve(); }).detach();
  // An account whose access token lets the uploads through to the multipart handling.
  for (int attempt = 0; attempt < 100 && accessToken.empty(); ++attempt) {
    auto res =
        client().Post("/zendra/v1/auth/register",
                      R"({"email":"fuzz@example.org","password":"password1"})", "application/json");
    if (res && res->status == 200)
      accessToken = nlohmann::json::parse(res->body)["accessToken"].get<std::string>();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (accessToken.empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kAuthPaths[] = {"register", "login", "refresh", "logout"};
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const int endpoint = data[0] % 5;
  const httplib::Result res =
      endpoint < 4 ? client().Post((std::string("/zendra/v1/auth/") + kAuthPaths[endpoint]).c_str(),
                                   body, "application/json")
                   : client().Post(
                         "/zendra/v1/lookup/stream", {{"Authorization", "Bearer " + accessToken}},
                         body, (std::string("multipart/form-data; boundary=") + kBoundary).c_str());
  static const std::set<int> kDefined = {200, 400, 401, 409, 413};
  if (!res || !kDefined.count(res->status)) {
    std::fprintf(stderr, "request to endpoint %d: %s\n", endpoint,
                 res ? ("status " + std::to_string(res->status) + " " + res->body).c_str()
                     : httplib::to_string(res.error()).c_str());
    std::abort();
  }
  return 0;
}
