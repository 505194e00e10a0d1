// HttpServer: the service's HTTP API under /zendra: accounts, lookups as event streams,
// pronunciations and their audio, with bearer-token checks and one log line per request.
#include "service/http_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "service/account_store.h"
#include "service/lookup_pipeline.h"
#include "service/pronunciation_store.h"
#include "service/speech.h"
#include "service/text_trim.h"

namespace zendra::service {
namespace {

using nlohmann::json;

constexpr size_t kMaxJsonBody = 64 * 1024;
// A worker serves one connection for as long as its client keeps it alive, idle gaps of up to
// five seconds included; with the library's eight workers, eight clients that keep their
// connections open made every further client wait for those seconds (50 lookups at once from
// one client took 31 s instead of 6). Workers are cheap while they wait; lookups still take
// turns at the recogniser.
constexpr size_t kWorkers = 64;
constexpr std::string_view kAudioPath = "/zendra/v1/pronunciation/audio/";

// When the current request began, per worker thread (a worker serves one request at a time).
thread_local std::optional<std::chrono::steady_clock::time_point> requestStart;

void sendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void sendDetail(httplib::Response& res, int status, const std::string& detail) {
  sendJson(res, status, json{{"detail", detail}});
}

std::optional<std::string> bearerToken(const httplib::Request& req) {
  const auto header = req.get_header_value("Authorization");
  constexpr std::string_view scheme = "bearer ";
  if (header.size() <= scheme.size()) return std::nullopt;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i]) return std::nullopt;
  auto token = header.substr(scheme.size());
  while (!token.empty() && token.front() == ' ') token.erase(0, 1);
  while (!token.empty() && token.back() == ' ') token.pop_back();
  if (token.empty()) return std::nullopt;
  return token;
}

// The body of a small JSON request, or nothing when it is larger than kMaxJsonBody or cannot
// be read.
std::optional<std::string> readSmallBody(const httplib::Request& req,
                                         const httplib::ContentReader& reader) {
  // The reader's plain form cannot take a multipart body.
  if (req.is_multipart_form_data()) return std::nullopt;
  std::string body;
  const bool ok = reader([&](const char* data, size_t length) {
    if (body.size() + length > kMaxJsonBody) return false;
    body.append(data, length);
    return true;
  });
  if (!ok) return std::nullopt;
  return body;
}

// "http://<Host header>/zendra": the address the client used, so that URLs handed back work
// for it. A Host header with anything but host-name characters falls back to `fallback`.
std::string publicBase(const httplib::Request& req, const std::string& fallback) {
  const auto host = req.get_header_value("Host");
  const bool plain = !host.empty() && host.size() < 256 &&
                     host.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                         "0123456789.-:[]") == std::string::npos;
  return "http://" + (plain ? host : fallback) + HttpServer::kPrefix;
}

// The path for the log: no query string, and no audio id (the id is the permission to fetch).
std::string loggedPath(const std::string& path) {
  if (path.starts_with(kAudioPath)) return std::string(kAudioPath) + "<id>";
  return path.size() > 200 ? path.substr(0, 200) + "..." : path;
}

int statusFor(AuthFailure failure) {
  switch (failure) {
    case AuthFailure::invalidRequest: return 400;
    case AuthFailure::invalidCredentials: return 401;
    case AuthFailure::emailTaken: return 409;
    case AuthFailure::internal: return 500;
  }
  return 500;
}

json tokenPairJson(const TokenPair& pair) {
  return json{{"accessToken", pair.accessToken},
              {"refreshToken", pair.refreshToken},
              {"tokenType", "Bearer"},
              {"expiresIn", pair.expiresIn},
              {"user", {{"id", pair.user.id}, {"email", pair.user.email}}}};
}

// The string field `key` of a JSON object body, if the body is one and the field is a string.
std::optional<std::string> stringField(const json& body, const char* key) {
  if (!body.is_object()) return std::nullopt;
  const auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

struct HttpServer::Impl {
  ServiceParts parts;
  UploadLimits limits;
  std::function<void(const std::string&)> log;
  httplib::Server server;
  std::string hostPort = "127.0.0.1";
  socket_t listeningSocket = INVALID_SOCKET;

  void install();
  bool authorised(const httplib::Request& req, httplib::Response& res);
  void emailPassword(bool registering, const httplib::Request& req, httplib::Response& res,
                     const httplib::ContentReader& reader);
  void refreshOrLogout(bool refreshing, const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader);
  void lookup(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& reader);
  void pronunciation(const httplib::Request& req, httplib::Response& res);
  void audio(const httplib::Request& req, httplib::Response& res);
};

bool HttpServer::Impl::authorised(const httplib::Request& req, httplib::Response& res) {
  const auto token = bearerToken(req);
  if (token && parts.accounts.authenticate(*token)) return true;
  res.set_header("WWW-Authenticate", "Bearer");
  sendDetail(res, 401, "A valid access token is required.");
  return false;
}

void HttpServer::Impl::emailPassword(bool registering, const httplib::Request& req,
                                     httplib::Response& res, const httplib::ContentReader& reader) {
  const auto body = readSmallBody(req, reader);
  const json parsed = body ? json::parse(*body, nullptr, false) : json();
  const auto email = stringField(parsed, "email");
  const auto password = stringField(parsed, "password");
  if (!email || !password)
    return sendDetail(res, 400, "Send a JSON object with the strings email and password.");
  auto result = registering ? parts.accounts.registerAccount(*email, *password)
                            : parts.accounts.login(*email, *password);
  if (!result) return sendDetail(res, statusFor(result.error().kind), result.error().detail);
  sendJson(res, 200, tokenPairJson(*result));
}

void HttpServer::Impl::refreshOrLogout(bool refreshing, const httplib::Request& req,
                                       httplib::Response& res,
                                       const httplib::ContentReader& reader) {
  const auto body = readSmallBody(req, reader);
  const json parsed = body ? json::parse(*body, nullptr, false) : json();
  const auto token = stringField(parsed, "refreshToken");
  if (!token) return sendDetail(res, 400, "Send a JSON object with the string refreshToken.");
  if (!refreshing) {
    parts.accounts.logout(*token);
    return sendJson(res, 200, json::object());
  }
  auto result = parts.accounts.refresh(*token);
  if (!result) return sendDetail(res, statusFor(result.error().kind), result.error().detail);
  sendJson(res, 200, tokenPairJson(*result));
}

void HttpServer::Impl::lookup(const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
  if (!req.is_multipart_form_data()) {
    // Read (boundedly) what the client sends, so it sees this answer and not a reset.
    readSmallBody(req, reader);
    return sendDetail(res, 400, "The upload must be multipart/form-data.");
  }
  UploadCollector collector(limits);
  const bool read = reader(
      [&](const httplib::MultipartFormData& part) {
        return collector.header(part.name, part.filename, part.content_type);
      },
      [&](const char* data, size_t length) { return collector.data(data, length); });
  // The token is checked once the body is in: a client refused mid-upload would see a reset
  // connection instead of the 401 it needs in order to refresh its token and retry.
  if (!authorised(req, res)) return;
  if (!read || collector.failure()) {
    res.set_header("Connection", "close");
    return sendDetail(res, 400, collector.failure().value_or("The multipart body is malformed."));
  }
  auto upload = validateUpload(collector.take(), limits);
  if (!upload) return sendDetail(res, 400, upload.error());

  auto shared = std::make_shared<LookupUpload>(std::move(*upload));
  const auto audioBase = publicBase(req, hostPort) + "/v1/pronunciation/audio/";
  res.set_header("Cache-Control", "no-cache");
  res.set_chunked_content_provider(
      "text/event-stream", [this, shared, audioBase](size_t, httplib::DataSink& sink) {
        parts.lookups.run(*shared, audioBase, [&](const std::string& event) {
          return sink.write(event.data(), event.size());
        });
        sink.done();
        return true;
      });
}

void HttpServer::Impl::pronunciation(const httplib::Request& req, httplib::Response& res) {
  if (!authorised(req, res)) return;
  std::string query = req.get_param_value("lookupText");
  // The App form-encodes the query ("look+up"); a plus is never part of a speakable text.
  std::replace(query.begin(), query.end(), '+', ' ');
  const std::string text(trimmed(query));
  if (!isSpeakableText(text))
    return sendDetail(res, 400, "lookupText must be an English word or phrase.");
  const auto ipa = parts.speech.ipa(text);
  sendJson(res, 200,
           json{{"lookupText", text},
                {"phonetic", ipa ? json(*ipa) : json(nullptr)},
                {"pronunciationUrl", publicBase(req, hostPort) + "/v1/pronunciation/audio/" +
                                         parts.pronunciations.idFor(text) + ".wav"}});
}

void HttpServer::Impl::audio(const httplib::Request& req, httplib::Response& res) {
  const auto wav = parts.pronunciations.wavFor(req.matches[1].str());
  if (!wav) return sendDetail(res, 404, "No such pronunciation.");
  res.status = 200;
  res.set_content(*wav, "audio/wav");
}

void HttpServer::Impl::install() {
  // Events of a stream must leave at once, not wait for the client's delayed ACK.
  server.set_tcp_nodelay(true);
  // The library listens with a backlog of five: a burst of clients connecting at once overflowed
  // it and the kernel reset some of them. Keep the listening socket to listen again with the
  // system's maximum once it is bound.
  server.set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listeningSocket = sock;
  });
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server.set_payload_max_length(limits.maxBodyBytes);
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    std::string line = "zendra-service: " + req.method + " " + loggedPath(req.path) + " " +
                       std::to_string(res.status);
    if (requestStart) {
      const auto elapsed = std::chrono::steady_clock::now() - *requestStart;
      line +=
          " " +
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) +
          "ms";
      requestStart.reset();
    }
    log(line);
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                  std::exception_ptr) { sendDetail(res, 500, "Internal error."); });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) sendDetail(res, res.status, res.status == 404 ? "Not found." : "Error.");
  });

  const std::string auth = std::string(kPrefix) + "/v1/auth/";
  using Reader = httplib::ContentReader;
  using Req = httplib::Request;
  using Res = httplib::Response;
  server.Post(auth + "register",
              [this](const Req& q, Res& s, const Reader& r) { emailPassword(true, q, s, r); });
  server.Post(auth + "login",
              [this](const Req& q, Res& s, const Reader& r) { emailPassword(false, q, s, r); });
  server.Post(auth + "refresh",
              [this](const Req& q, Res& s, const Reader& r) { refreshOrLogout(true, q, s, r); });
  server.Post(auth + "logout",
              [this](const Req& q, Res& s, const Reader& r) { refreshOrLogout(false, q, s, r); });
  server.Post(std::string(kPrefix) + "/v1/lookup/stream",
              [this](const Req& q, Res& s, const Reader& r) { lookup(q, s, r); });
  server.Get(std::string(kPrefix) + "/v1/pronunciation",
             [this](const Req& q, Res& s) { pronunciation(q, s); });
  server.Get(std::string(kAudioPath) + R"(([0-9a-f]{32})\.wav)",
             [this](const Req& q, Res& s) { audio(q, s); });
}

HttpServer::HttpServer(ServiceParts parts, UploadLimits limits,
                       std::function<void(const std::string&)> log)
    : impl_(new Impl{parts, limits, std::move(log), {}, {}}) {
  if (!impl_->log) impl_->log = [](const std::string&) {};
  impl_->install();
}

HttpServer::~HttpServer() {
  stop();
}

Result<int, std::string> HttpServer::bind(const std::string& host, int port) {
  int bound = port;
  if (port == 0) {
    bound = impl_->server.bind_to_any_port(host);
    if (bound <= 0) return makeError("cannot listen on " + host);
  } else if (!impl_->server.bind_to_port(host, port)) {
    return makeError("cannot listen on " + host + ":" + std::to_string(port));
  }
  if (impl_->listeningSocket != INVALID_SOCKET) ::listen(impl_->listeningSocket, SOMAXCONN);
  impl_->hostPort =
      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(bound);
  return bound;
}

bool HttpServer::serve() {
  return impl_->server.listen_after_bind();
}

void HttpServer::stop() {
  if (impl_) impl_->server.stop();
}

}  // namespace zendra::service
