// A scripted account service on 127.0.0.1 and the capture of what the host logs.
#include "tests/host/auth/account_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QtGlobal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/coro.h"

namespace zendra::testing {
namespace {

// The log lines are shared between the Qt handler, on whatever thread logs, and the readers, so
// every access takes logMutex.
std::mutex logMutex;
std::vector<std::string> logLines;
// Holds a duplicate of the real stderr while the environment runs; at -1, captureMessage echoes
// nothing.
int originalStderr = -1;

// Each message is recorded and echoed to the real stderr rather than the redirected one. Qt
// messages are therefore audited through logLines, not through the stderr file.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  const std::string line = message.toStdString();
  {
    std::lock_guard lock(logMutex);
    logLines.push_back(line);
  }
  if (originalStderr >= 0) {
    const std::string out = line + "\n";
    (void)!::write(originalStderr, out.data(), out.size());
  }
}

// Captures Qt messages and the process's stderr for the whole run, and at the end checks that
// no secret of the tests reached either.
class LogAudit : public ::testing::Environment {
 public:
  void SetUp() override {
    // The flush sends output already buffered to the real stderr before fd 2 is swapped for the
    // temporary file.
    std::fflush(stderr);
    originalStderr = ::dup(STDERR_FILENO);
    char path[] = "/tmp/zendra-auth-stderr.XXXXXX";
    const int file = ::mkstemp(path);
    path_ = path;
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    qInstallMessageHandler(captureMessage);
  }

  void TearDown() override {
    // The handler is removed first so nothing logs into logLines while it is read.
    qInstallMessageHandler(nullptr);
    std::fflush(stderr);
    ::dup2(originalStderr, STDERR_FILENO);
    std::ifstream file(path_);
    std::stringstream written;
    written << file.rdbuf();
    ::unlink(path_.c_str());
    // The captured text is replayed to the restored stderr, so the run's output is still shown.
    std::fputs(written.str().c_str(), stderr);

    EXPECT_EQ(written.str().find(kSecretMarker), std::string::npos) << "a secret reached stderr";
    for (const auto& line : loggedLines())
      EXPECT_EQ(line.find(kSecretMarker), std::string::npos) << "a secret was logged: " << line;
    // The audit only means something when the host did log its requests.
    EXPECT_TRUE(logged("Zendra auth request POST "));
  }

 private:
  std::string path_;
};

// Registered during static initialisation so it wraps every test; gtest owns the environment.
[[maybe_unused]] auto* const audit = ::testing::AddGlobalTestEnvironment(new LogAudit);

}  // namespace

std::vector<std::string> loggedLines() {
  std::lock_guard lock(logMutex);
  return logLines;
}

bool logged(const std::string& text) {
  for (const auto& line : loggedLines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

void Gate::open() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  // The notify comes after the flag is set under the lock. Because wait checks the predicate, an
  // open that comes before a wait still lets that wait return at once.
  opened_.notify_all();
}

bool Gate::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return opened_.wait_for(lock, timeout, [this] { return open_; });
}

AccountServer::AccountServer() {
  // One request per connection, so stopping never waits on an idle keep-alive connection.
  server_.set_keep_alive_max_count(1);
  // Each lambda captures its own copy of endpoint.
  for (const std::string endpoint : {"register", "login", "refresh", "logout"})
    server_.Post("/zendra/v1/auth/" + endpoint,
                 [this, endpoint](const httplib::Request& request, httplib::Response& response) {
                   dispatch(endpoint, request, response);
                 });
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // A stop before the accept loop runs would be lost and the loop would never end.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

AccountServer::~AccountServer() {
  {
    std::lock_guard lock(mutex_);
    // Gates open before stop, so handlers blocked in Gate::wait return. Otherwise join could wait
    // out their 30-second timeout.
    for (const auto& gate : gates_) gate->open();
  }
  server_.stop();
  thread_.join();
}

QUrl AccountServer::baseURL() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1/zendra").arg(port_));
}

void AccountServer::on(const std::string& endpoint, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[endpoint] = std::move(handler);
}

void AccountServer::reply(const std::string& endpoint, int status, std::string body,
                          std::shared_ptr<Gate> gate) {
  // The handler holds its own copy of body and a share of gate, and it waits on the server thread,
  // not the test thread.
  on(endpoint, [status, body, gate](const httplib::Request&, httplib::Response& response) {
    if (gate) gate->wait();
    response.status = status;
    response.set_content(body, "application/json");
  });
}

std::shared_ptr<Gate> AccountServer::gate() {
  auto gate = std::make_shared<Gate>();
  std::lock_guard lock(mutex_);
  // Registered so the destructor can open it.
  gates_.push_back(gate);
  return gate;
}

std::vector<AccountServer::Received> AccountServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int AccountServer::count(const std::string& endpoint) const {
  int n = 0;
  for (const auto& request : requests()) n += request.endpoint == endpoint;
  return n;
}

bool AccountServer::waitForRequests(const std::string& endpoint, int n) {
  return waitUntil([&] { return count(endpoint) >= n; });
}

std::string AccountServer::tokenPair(const std::string& access, const std::string& refresh,
                                     const std::string& userId, const std::string& email) {
  // tokenPair("a", "r") gives {"accessToken":"a","refreshToken":"r","expiresIn":3600}.
  std::string body =
      R"({"accessToken":")" + access + R"(","refreshToken":")" + refresh + R"(","expiresIn":3600)";
  if (!userId.empty()) body += R"(,"user":{"id":")" + userId + R"(","email":")" + email + R"("})";
  return body + "}";
}

void AccountServer::dispatch(const std::string& endpoint, const httplib::Request& request,
                             httplib::Response& response) {
  Handler handler;
  int n = 0;
  {
    std::lock_guard lock(mutex_);
    // The request is recorded and numbered under the lock. The handler runs outside it, so a gated
    // handler blocks neither other requests nor on().
    requests_.push_back({endpoint, request.body, request.headers});
    // issued_ counts every request, with or without a custom handler. A login then a refresh
    // therefore answer access-1-s3cr3t, then access-2-s3cr3t.
    n = ++issued_;
    auto it = handlers_.find(endpoint);
    if (it != handlers_.end()) handler = it->second;
  }
  if (handler) return handler(request, response);
  // Each default secret carries kSecretMarker so the log audit can spot a leak.
  const std::string suffix = std::to_string(n) + "-s3cr3t";
  if (endpoint == "logout") {
    response.status = 204;
  } else if (endpoint == "refresh") {
    response.set_content(tokenPair("access-" + suffix, "refresh-" + suffix), "application/json");
  } else {
    response.set_content(
        tokenPair("access-" + suffix, "refresh-" + suffix, "user-7", "ada-s3cr3t@example.com"),
        "application/json");
  }
}

}  // namespace zendra::testing
