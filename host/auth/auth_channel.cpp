// The host's side of the "zendra/auth" channel.
#include "host/auth/auth_channel.h"

namespace zendra::host {
namespace {

using toolkit::EncodableValue;
using toolkit::MethodResult;

// Sends the error's case code with its message, so the App gets e.g. "network_error" with the
// payload text, or the case's fixed text when the payload is empty.
void replyError(MethodResult& result, const AuthSessionError& error) {
  result.error(error.channelCode(), error.message());
}

// Each finisher runs the operation's task to its end (the coordinator resumes it on the GUI
// thread) and answers exactly once.
QCoro::Task<void> finishAuthSnapshot(QCoro::Task<AuthSnapshotResult> operation,
                                     MethodResult result) {
  // A success becomes the snapshot's map, e.g. {"authenticated": true, "user": {"id": ...,
  // "email": ...}}; a failure becomes the error reply.
  const AuthSnapshotResult snapshot = co_await std::move(operation);
  if (snapshot)
    result.success(snapshot->toMap());
  else
    replyError(result, snapshot.error());
}

QCoro::Task<void> finishAccessToken(QCoro::Task<AuthAccessTokenResult> operation,
                                    MethodResult result) {
  const AuthAccessTokenResult token = co_await std::move(operation);
  // Three outcomes: an error reply, a token string, or a null success when the session is signed
  // out and no token exists.
  if (!token)
    replyError(result, token.error());
  else if (*token)
    result.success(**token);
  else
    result.success();
}

QCoro::Task<void> finishConfigureBaseURL(QCoro::Task<void> operation, MethodResult result) {
  // Changing the base URL has no failing path, so the reply is always success once the coordinator
  // has adopted the URL.
  co_await std::move(operation);
  result.success();
}

const std::string* stringArgument(const EncodableValue& arguments, const char* key) {
  const EncodableValue* value = arguments.find(key);
  // Null when the key is absent or its value is not a string; the pointer stays valid only as long
  // as arguments does.
  return value ? value->getIf<std::string>() : nullptr;
}

}  // namespace

std::optional<QUrl> authBaseURLArgument(const EncodableValue& arguments) {
  const std::string* text = stringArgument(arguments, "baseUrl");
  if (!text) return std::nullopt;
  // Strict parsing makes malformed text invalid; the scheme is compared lowercased, so HTTPS
  // passes, while ftp or a URL with no host yields nothing.
  const QUrl url(QString::fromStdString(*text), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      url.host().isEmpty())
    return std::nullopt;
  return url;
}

std::optional<EmailPassword> emailPasswordArguments(const EncodableValue& arguments) {
  const std::string* email = stringArgument(arguments, "email");
  const std::string* password = stringArgument(arguments, "password");
  // Both must be strings; empty strings pass here and are left for the service to judge.
  if (!email || !password) return std::nullopt;
  return EmailPassword{*email, *password};
}

bool forceRefreshArgument(const EncodableValue& arguments) {
  const EncodableValue* value = arguments.find("forceRefresh");
  const bool* force = value ? value->getIf<bool>() : nullptr;
  // Any non-boolean value, such as the string "true" or the integer 1, counts as false.
  return force && *force;
}

void handleAuthMethodCall(const toolkit::MethodCall& call, MethodResult result,
                          const AuthCoordinatorProvider& coordinator) {
  const std::string& method = call.method;
  const EncodableValue& arguments = call.arguments;

  // Arguments are checked before the coordinator exists or is asked anything.
  std::optional<QUrl> baseURL;
  std::optional<EmailPassword> credentials;
  if (method == "configureBaseUrl") {
    baseURL = authBaseURLArgument(arguments);
    if (!baseURL)
      return result.error("bad_arguments",
                          "configureBaseUrl requires a valid http or https baseUrl");
  } else if (method == "register" || method == "login") {
    credentials = emailPasswordArguments(arguments);
    if (!credentials) return result.error("bad_arguments", method + " requires email and password");
  } else if (method != "restoreSession" && method != "logout" && method != "getAccessToken") {
    return result.notImplemented();
  }

  // An empty provider, or one whose owner is gone, gives null, which is answered with
  // "app_unavailable".
  AuthSessionCoordinator* session = coordinator ? coordinator() : nullptr;
  if (!session) return result.error("app_unavailable", "Application delegate is unavailable");

  // The finishers are not awaited: calls run side by side and answer in any order.
  if (method == "configureBaseUrl")
    finishConfigureBaseURL(session->configureBaseURL(*baseURL), std::move(result));
  else if (method == "restoreSession")
    finishAuthSnapshot(session->restoreSession(), std::move(result));
  else if (method == "register")
    finishAuthSnapshot(session->registerAccount(credentials->email, credentials->password),
                       std::move(result));
  else if (method == "login")
    finishAuthSnapshot(session->login(credentials->email, credentials->password),
                       std::move(result));
  else if (method == "logout")
    finishAuthSnapshot(session->logout(), std::move(result));
  else
    finishAccessToken(session->getAccessToken(forceRefreshArgument(arguments)), std::move(result));
}

}  // namespace zendra::host
