// ServiceConfig: where zendra-service listens and where it finds its data, from the command
// line and the environment.
#include "service/service_config.h"

#include <charconv>
#include <filesystem>

namespace zendra::service {
namespace {

// from_chars must consume the whole text. "8080x", "" and "+80" are rejected, as are values
// outside 0..65535.
std::optional<int> parsePort(std::string_view text) {
  int port = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
    return std::nullopt;
  return port;
}

// "HOST:PORT", "PORT" or "[v6]:PORT".
bool applyListen(ServiceConfig& config, const std::string& value) {
  // The last colon splits host from port. "[::1]:9000" gives host "[::1]", unbracketed to "::1",
  // and port 9000.
  const auto colon = value.rfind(':');
  if (colon == std::string::npos) {
    const auto port = parsePort(value);
    if (port) config.port = *port;
    // A bare port keeps the current host.
    return port.has_value();
  }
  auto host = value.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const auto port = parsePort(std::string_view(value).substr(colon + 1));
  // The config is changed only after both parts are valid. ":8080" fails on the empty host and
  // leaves host and port as they were.
  if (!port || host.empty()) return false;
  config.host = host;
  config.port = *port;
  return true;
}

}  // namespace

std::string serviceUsage() {
  return "usage: zendra-service [options]\n"
         "  --listen HOST:PORT   address to listen on (default 127.0.0.1:8787;\n"
         "                       environment ZENDRA_SERVICE_LISTEN); port 0 picks a free one\n"
         "  --port PORT          port only\n"
         "  --database PATH      SQLite file of accounts (default\n"
         "                       $XDG_DATA_HOME/zendra/accounts.sqlite; ZENDRA_SERVICE_DATABASE)\n"
         "  --wordnet DIR        WordNet database folder (default /usr/share/wordnet)\n"
         "  --cedict PATH        CC-CEDICT table (ZENDRA_CEDICT_PATH)\n"
         "  --tessdata DIR       tesseract model folder (default: tesseract's own)\n"
         "  --espeak PROGRAM     espeak-ng executable (default espeak-ng)\n"
         "The API is served under http://HOST:PORT/zendra/.\n";
}

Result<ServiceConfig, std::string> parseServiceConfig(
    const std::vector<std::string>& args,
    const std::function<std::optional<std::string>(const char*)>& env) {
  ServiceConfig config;
  // The environment is applied before the flags loop, so a flag given later overwrites it. An
  // empty variable counts as unset.
  if (auto listen = env("ZENDRA_SERVICE_LISTEN"); listen && !listen->empty()) {
    if (!applyListen(config, *listen))
      return makeError("ZENDRA_SERVICE_LISTEN is not HOST:PORT or PORT: " + *listen);
  }
  if (auto db = env("ZENDRA_SERVICE_DATABASE"); db && !db->empty()) config.databasePath = *db;
  if (auto cedict = env("ZENDRA_CEDICT_PATH"); cedict && !cedict->empty())
    config.cedictPath = *cedict;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // --help does not stop parsing. An unknown flag after it still fails, and main then prints the
    // error instead of the usage text.
    if (flag == "--help" || flag == "-h") {
      config.help = true;
      continue;
    }
    // Stays null for --listen and --port, whose values need parsing rather than plain copying.
    std::string* target = nullptr;
    if (flag == "--database")
      target = &config.databasePath;
    else if (flag == "--wordnet")
      target = &config.wordnetDir;
    else if (flag == "--cedict")
      target = &config.cedictPath;
    else if (flag == "--tessdata")
      target = &config.tessdataDir;
    else if (flag == "--espeak")
      target = &config.espeakProgram;
    else if (flag != "--listen" && flag != "--port")
      return makeError("unknown option " + flag);
    // The next argument is taken as the value whatever it looks like. "--database --port" sets the
    // database path to "--port".
    if (i + 1 >= args.size()) return makeError(flag + " needs a value");
    const std::string& value = args[++i];
    if (target) {
      *target = value;
    } else if (flag == "--port") {
      const auto port = parsePort(value);
      if (!port) return makeError("--port needs a number from 0 to 65535: " + value);
      config.port = *port;
    } else if (!applyListen(config, value)) {
      return makeError("--listen needs HOST:PORT or PORT: " + value);
    }
  }
  return config;
}

std::string resolveCedictPath(const ServiceConfig& config) {
  if (!config.cedictPath.empty()) return config.cedictPath;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::filesystem::path> candidates;
  // Example: a program at /opt/z/bin/zendra-service gives /opt/z/bin/../share/zendra/cedict.tsv,
  // returned normalised as /opt/z/share/zendra/cedict.tsv. If the link cannot be read, only the
  // two built-in paths are tried.
  if (!ec) candidates.push_back(exe.parent_path() / ".." / "share" / "zendra" / "cedict.tsv");
  candidates.emplace_back(ZENDRA_CEDICT_INSTALLED_PATH);
  candidates.emplace_back(ZENDRA_CEDICT_DEFAULT_PATH);
  // Candidates are tried in order. A path whose existence cannot be checked sets ec and counts as
  // absent.
  for (const auto& path : candidates)
    if (std::filesystem::exists(path, ec)) return path.lexically_normal().string();
  // Empty tells the caller no file was found; ServiceInstance::create then logs and runs without
  // Chinese words.
  return {};
}

}  // namespace zendra::service
