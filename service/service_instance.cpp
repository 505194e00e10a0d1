// ServiceInstance: every part of zendra-service built from a configuration and bound to its
// address, ready to serve (used by the executable, the tests and the benchmark).
#include "service/service_instance.h"

#include <cstdio>

#include "service/account_store.h"
#include "service/cedict_index.h"
#include "service/dictionary.h"
#include "service/http_server.h"
#include "service/lookup_pipeline.h"
#include "service/ocr_engine.h"
#include "service/pronunciation_store.h"
#include "service/speech.h"
#include "service/wordnet.h"

namespace zendra::service {

// Members are destroyed in reverse order. The server goes first, then the pipeline, dictionary and
// stores they refer to by reference or pointer. The accounts store goes last.
struct ServiceInstance::Parts {
  std::unique_ptr<AccountStore> accounts;
  std::unique_ptr<OcrEngine> ocr;
  std::unique_ptr<WordNet> wordnet;
  std::unique_ptr<CedictIndex> cedict;
  std::unique_ptr<Speech> speech;
  std::unique_ptr<PronunciationStore> pronunciations;
  std::unique_ptr<Dictionary> dictionary;
  std::unique_ptr<LookupPipeline> lookups;
  std::unique_ptr<HttpServer> server;
  std::string host;
  int port = 0;
};

ServiceInstance::ServiceInstance(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
// Tells the server to stop before the parts it refers to are destroyed.
ServiceInstance::~ServiceInstance() {
  if (parts_ && parts_->server) parts_->server->stop();
}

Result<std::unique_ptr<ServiceInstance>, std::string> ServiceInstance::create(
    const ServiceConfig& config, Options options) {
  // The default logger flushes after every line so start-up and request lines appear at once.
  if (!options.log) {
    options.log = [](const std::string& line) {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    };
  }
  auto parts = std::make_unique<Parts>();
  AccountStore::Options storeOptions;
  storeOptions.path = config.databasePath.empty() ? defaultDatabasePath() : config.databasePath;
  storeOptions.cost = options.passwordCost;
  auto accounts = AccountStore::open(storeOptions);
  // Each early return drops parts, freeing whatever was built so far.
  if (!accounts) return makeError(accounts.error());
  parts->accounts = std::move(*accounts);

  auto ocr = OcrEngine::create(config.tessdataDir);
  if (!ocr) return makeError(ocr.error());
  parts->ocr = std::move(*ocr);

  auto wordnet = WordNet::open(config.wordnetDir);
  if (!wordnet) return makeError(wordnet.error());
  parts->wordnet = std::move(*wordnet);

  const auto cedictPath = resolveCedictPath(config);
  // A missing or unloadable CC-CEDICT is not fatal. parts->cedict stays null, and Dictionary
  // receives a null pointer for it.
  if (auto cedict = cedictPath.empty() ? Result<std::unique_ptr<CedictIndex>, std::string>(
                                             makeError(std::string("no CC-CEDICT file found")))
                                       : CedictIndex::load(cedictPath)) {
    parts->cedict = std::move(*cedict);
  } else {
    options.log("zendra-service: " + cedict.error() + "; meanings carry no Chinese words");
  }

  // The constructor only stores the program name and voice. A missing espeak-ng shows up later,
  // when transcription or audio comes back empty.
  parts->speech = std::make_unique<Speech>(config.espeakProgram);
  parts->pronunciations = std::make_unique<PronunciationStore>(*parts->speech);
  parts->dictionary = std::make_unique<Dictionary>(parts->wordnet.get(), parts->cedict.get());
  parts->lookups = std::make_unique<LookupPipeline>(*parts->ocr, *parts->dictionary, *parts->speech,
                                                    *parts->pronunciations);
  parts->server = std::make_unique<HttpServer>(
      ServiceParts{*parts->accounts, *parts->lookups, *parts->pronunciations, *parts->speech},
      UploadLimits{}, options.log);
  // Binding happens here, before serve, so a requested port 0 is replaced by the one actually
  // chosen, and port() and baseUrl() report it.
  auto port = parts->server->bind(config.host, config.port);
  if (!port) return makeError(port.error());
  parts->host = config.host;
  parts->port = *port;
  return std::unique_ptr<ServiceInstance>(new ServiceInstance(std::move(parts)));
}

int ServiceInstance::port() const {
  return parts_->port;
}

std::string ServiceInstance::baseUrl() const {
  const auto& host = parts_->host;
  return "http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
         std::to_string(parts_->port) + HttpServer::kPrefix;
}

bool ServiceInstance::serve() {
  return parts_->server->serve();
}
void ServiceInstance::stop() {
  parts_->server->stop();
}

}  // namespace zendra::service
