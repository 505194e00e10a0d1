// ServiceConfig: where zendra-service listens and where it finds its data, from the command
// line and the environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/result.h"

namespace zendra::service {

struct ServiceConfig {
  std::string host = "127.0.0.1";
  int port = 8787;           // 0 picks a free port (printed at start)
  std::string databasePath;  // empty: the XDG data directory's zendra/accounts.sqlite
  std::string wordnetDir = "/usr/share/wordnet";
  std::string cedictPath;   // empty: installed or source-tree copy, when present
  std::string tessdataDir;  // empty: tesseract's default
  std::string espeakProgram = "espeak-ng";
  bool help = false;
};

// The usage text printed by --help.
std::string serviceUsage();

// Reads the flags in `args` (without the program name) over the environment read through
// `env`: ZENDRA_SERVICE_LISTEN ("HOST:PORT" or "PORT"), ZENDRA_SERVICE_DATABASE,
// ZENDRA_CEDICT_PATH. Flags win. Fails with a message for an unknown flag, a missing value or
// a port outside 0..65535.
Result<ServiceConfig, std::string> parseServiceConfig(
    const std::vector<std::string>& args,
    const std::function<std::optional<std::string>(const char*)>& env);

// The CC-CEDICT file to use: the configured one, else the first existing of the installed
// copy (<program>/../share/zendra/cedict.tsv) and the source tree's; empty when none exists.
std::string resolveCedictPath(const ServiceConfig& config);

}  // namespace zendra::service
