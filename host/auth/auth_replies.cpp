// Reading the account service's replies: token pairs, error details and the outcome mapping.
#include <QUtf8StringView>
#include <limits>
#include <nlohmann/json.hpp>

#include "host/auth/auth_session_coordinator.h"

namespace zendra::host {
namespace {

using nlohmann::json;

// The body as a JSON array or object; nothing for any other text, including a bare scalar.
std::optional<json> parseContainer(const QByteArray& data) {
  // Parsing with exceptions off returns a discarded value for malformed text instead of throwing.
  json value = json::parse(data.begin(), data.end(), nullptr, false);
  if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
  return value;
}

// A JSON number with an integral value that fits 64 signed bits ("3600", "3600.0", "3.6e3").
std::optional<int64_t> integralNumber(const json& value) {
  if (value.is_number_integer()) {
    // An unsigned integer above the signed maximum, e.g. 9223372036854775808, does not fit and is
    // refused.
    if (value.is_number_unsigned() &&
        value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return value.get<int64_t>();
  }
  if (value.is_number_float()) {
    // The range check comes before the cast, which has no defined result out of range; the round
    // trip then rejects fractions, e.g. 3600.5 casts to 3600, differs, and gives nothing.
    const double number = value.get<double>();
    // 2^63 itself does not fit; every double below it with no fraction does.
    if (number >= -9223372036854775808.0 && number < 9223372036854775808.0 &&
        static_cast<double>(static_cast<int64_t>(number)) == number)
      return static_cast<int64_t>(number);
  }
  return std::nullopt;
}

// The text under `key` when it is a non-empty JSON string.
std::optional<std::string> nonEmptyString(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  auto text = it->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

AuthTokenPairResult AuthSessionCoordinator::parseTokenPair(const QByteArray& data) {
  const auto body = parseContainer(data);
  // A valid array body, e.g. [1], is still not a token pair.
  if (!body || !body->is_object()) return makeError(AuthSessionError::invalidResponse());

  const auto accessToken = nonEmptyString(*body, "accessToken");
  const auto refreshToken = nonEmptyString(*body, "refreshToken");
  auto expires = body->find("expiresIn");
  // A missing expiresIn, or one sent as a string such as "3600", fails the whole reply.
  const auto expiresIn = expires == body->end() ? std::nullopt : integralNumber(*expires);
  if (!accessToken || !refreshToken || !expiresIn)
    return makeError(AuthSessionError::invalidResponse());

  std::optional<AuthUser> user;
  // The user is optional: an incomplete or non-object user is dropped without failing the pair.
  if (auto it = body->find("user"); it != body->end() && it->is_object()) {
    auto id = nonEmptyString(*it, "id");
    auto email = nonEmptyString(*it, "email");
    if (id && email) user = AuthUser{*id, *email};
  }
  return AuthTokenPair{std::move(user), *accessToken, *refreshToken, *expiresIn};
}

std::string AuthSessionCoordinator::responseDetail(const QByteArray& data) {
  // An object body gives its "detail" string, or empty text when that key is missing or not a
  // string.
  if (const auto body = parseContainer(data); body && body->is_object()) {
    auto detail = body->find("detail");
    return detail != body->end() && detail->is_string() ? detail->get<std::string>()
                                                        : std::string();
  }
  // Other bodies, arrays included, pass through as text when valid UTF-8 and become empty
  // otherwise, so the message falls back to the case's fixed text.
  if (!QUtf8StringView(data.constData(), data.size()).isValidUtf8()) return {};
  return data.toStdString();
}

AuthTokenPairResult AuthSessionCoordinator::tokenPairResult(const AuthHTTPOutcome& outcome) {
  if (!outcome) {
    // An error the client already classified passes through; a transport error becomes a network
    // error carrying its description.
    if (const auto* error = std::get_if<AuthSessionError>(&outcome.error()))
      return makeError(*error);
    return makeError(AuthSessionError::network(
        std::get<AuthTransportError>(outcome.error()).localizedDescription));
  }
  const int64_t status = outcome->statusCode;
  if (status >= 200 && status <= 299) {
    auto pair = parseTokenPair(outcome->body);
    // Any 2xx whose body is not a valid token pair is an invalid response.
    if (!pair) return makeError(AuthSessionError::invalidResponse());
    return pair;
  }
  switch (status) {
    case 400: return makeError(AuthSessionError::invalidRequest(responseDetail(outcome->body)));
    case 401: return makeError(AuthSessionError::invalidCredentials());
    case 409: return makeError(AuthSessionError::emailAlreadyRegistered());
    // Any other status, 404 included, is a server error with the body's detail, e.g. 503 with the
    // body "down" reads "down".
    default: return makeError(AuthSessionError::server(responseDetail(outcome->body)));
  }
}

}  // namespace zendra::host
