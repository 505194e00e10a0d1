// zendra-service: the reference lookup and account service for local use.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "service/service_instance.h"

namespace {

zendra::service::ServiceInstance* running = nullptr;

}  // namespace

int main(int argc, char** argv) {
  // OpenMP reads its thread limit when the OCR library is loaded, before main runs: set it and
  // start again. One thread reads the small region around the pointer four times faster.
  if (!std::getenv("OMP_THREAD_LIMIT")) {
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
    ::execv("/proc/self/exe", argv);
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  auto config =
      zendra::service::parseServiceConfig(args, [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
      });
  if (!config) {
    std::fprintf(stderr, "zendra-service: %s\n%s", config.error().c_str(),
                 zendra::service::serviceUsage().c_str());
    return 2;
  }
  if (config->help) {
    std::printf("%s", zendra::service::serviceUsage().c_str());
    return 0;
  }
  auto instance = zendra::service::ServiceInstance::create(*config, {});
  if (!instance) {
    std::fprintf(stderr, "zendra-service: %s\n", instance.error().c_str());
    return 1;
  }
  running = instance->get();
  // SIGINT/SIGTERM end the service cleanly; stop() only flags the listening loop.
  std::signal(SIGINT, [](int) { running->stop(); });
  std::signal(SIGTERM, [](int) { running->stop(); });
  std::signal(SIGPIPE, SIG_IGN);
  std::printf("zendra-service: listening on %s\n", (*instance)->baseUrl().c_str());
  std::fflush(stdout);
  const bool served = (*instance)->serve();
  running = nullptr;
  return served ? 0 : 1;
}
