// The service's HTTP API on a free port of 127.0.0.1: accounts with their status codes and
// detail texts, the lookup stream from a rendered capture, pronunciations and their audio,
// refused requests, and the request log.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "service/credentials.h"
#include "service/service_instance.h"

namespace zendra::service {
namespace {

using nlohmann::json;

// One server-sent event: its name from the "event:" line and its data parsed as JSON, or null when
// the block has no data.
struct Event {
  std::string name;
  json data;
};

// Splits the body into blocks at each blank line, then reads each block line by line; data lines
// are joined before one JSON parse, which throws on invalid data.
std::vector<Event> parseEvents(const std::string& body) {
  std::vector<Event> events;
  size_t at = 0;
  while (at < body.size()) {
    const auto end = body.find("\n\n", at);
    const std::string block = body.substr(at, end - at);
    // With no further blank line the last block runs to the end of the body, and the loop stops.
    at = end == std::string::npos ? body.size() : end + 2;
    Event event;
    std::string data;
    for (size_t line = 0; line < block.size();) {
      // find answers npos past the last line, so min clamps it to the block's end.
      const auto stop = std::min(block.find('\n', line), block.size());
      const auto text = block.substr(line, stop - line);
      // rfind at 0 is a prefix test; the fixed counts 7 and 6 are the lengths of "event: " and
      // "data: ".
      if (text.rfind("event: ", 0) == 0) event.name = text.substr(7);
      if (text.rfind("data: ", 0) == 0) data += text.substr(6);
      line = stop + 1;
    }
    if (!data.empty()) event.data = json::parse(data);
    events.push_back(event);
  }
  return events;
}

// A 1536 x 270 capture with one line of text; `hotspot` is the centre of `word` in it.
std::string renderCapture(const QString& text, const QString& word, QPointF* hotspot) {
  // The image has a fixed size, with black text on white drawn at the baseline origin (500, 145).
  QImage image(1536, 270, QImage::Format_RGB32);
  image.fill(Qt::white);
  QFont font("DejaVu Sans");
  font.setPixelSize(20);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QPointF origin(500, 145);
  painter.drawText(origin, text);
  painter.end();
  const QFontMetricsF metrics(font);
  // The text before the first occurrence of word gives its left edge as a horizontal advance.
  const auto before = text.left(text.indexOf(word));
  *hotspot =
      QPointF(origin.x() + metrics.horizontalAdvance(before) + metrics.horizontalAdvance(word) / 2,
              origin.y() - metrics.ascent() / 3);
  // The PNG is encoded into memory, and its bytes become the upload's image part.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toStdString();
}

class ServiceHttpTest : public ::testing::Test {
 protected:
  // One service runs for the whole suite, with a temporary directory named after the process id so
  // that parallel runs do not share a database.
  static void SetUpTestSuite() {
    dir_ = std::filesystem::temp_directory_path() / ("zendra-service-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    ServiceConfig config;
    // Port 0 leaves the choice of a free port to the system; port() later reads the one in use.
    config.port = 0;
    config.databasePath = (dir_ / "accounts.sqlite").string();
    ServiceInstance::Options options;
    // The lowest password cost keeps the many registrations in these tests cheap.
    options.passwordCost = PasswordCost::minimum();
    // The log callback runs on the serving thread while tests read the lines, so both sides take
    // logMutex_.
    options.log = [](const std::string& line) {
      std::lock_guard lock(logMutex_);
      log_.push_back(line);
    };
    auto instance = ServiceInstance::create(config, options);
    // ASSERT here only returns from SetUpTestSuite; gtest then fails the suite's tests.
    ASSERT_TRUE(instance) << instance.error();
    service_ = std::move(*instance);
    // serve() blocks until stop(), hence its own thread.
    thread_ = std::thread([] { service_->serve(); });
  }
  static void TearDownTestSuite() {
    // stop() must come first so serve() returns and join() can finish; the directory holding the
    // database is removed only after the instance is gone.
    service_->stop();
    thread_.join();
    service_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Each call makes a new client for the actual port, with a 30 second read timeout.
  httplib::Client client() {
    httplib::Client c("127.0.0.1", service_->port());
    c.set_read_timeout(30, 0);
    return c;
  }
  httplib::Result postJson(const std::string& path, const json& body) {
    return client().Post(("/zendra" + path).c_str(), body.dump(), "application/json");
  }
  // Registers a fresh account and answers its token pair.
  json signUp() {
    // The static counter gives every call within the process a distinct email, so registrations
    // from different tests never collide.
    static int n = 0;
    auto res = postJson(
        "/v1/auth/register",
        {{"email", "user" + std::to_string(++n) + "@example.org"}, {"password", "password1"}});
    // EXPECT, not ASSERT, because the function returns a value; a missing reply would still be
    // dereferenced here.
    EXPECT_EQ(res->status, 200);
    return json::parse(res->body);
  }
  httplib::Result lookup(const std::string& token, const httplib::MultipartFormDataItems& items) {
    return client().Post("/zendra/v1/lookup/stream", {{"Authorization", "Bearer " + token}}, items);
  }
  // Tests below replace items by index: 0 is hotspotX and 3 is the image, so this order must hold.
  static httplib::MultipartFormDataItems upload(const std::string& png, QPointF hotspot) {
    return {{"hotspotX", std::to_string(hotspot.x()), "", ""},
            {"hotspotY", std::to_string(hotspot.y()), "", ""},
            {"targetLang", "zh-CN", "", ""},
            {"image", png, "capture.png", "image/png"}};
  }
  // Answers a copy taken under the lock, so callers can read it while the server keeps appending.
  static std::vector<std::string> logLines() {
    std::lock_guard lock(logMutex_);
    return log_;
  }

  static inline std::filesystem::path dir_;
  static inline std::unique_ptr<ServiceInstance> service_;
  static inline std::thread thread_;
  static inline std::mutex logMutex_;
  static inline std::vector<std::string> log_;
};

// First a successful registration, whose reply carries both tokens, their lifetime and the user.
TEST_F(ServiceHttpTest, AccountEndpointsAnswerWithTheMappedStatusesAndDetails) {
  auto reg =
      postJson("/v1/auth/register", {{"email", "ada@example.org"}, {"password", "password1"}});
  ASSERT_EQ(reg->status, 200);
  const auto pair = json::parse(reg->body);
  EXPECT_TRUE(pair["accessToken"].is_string());
  EXPECT_TRUE(pair["refreshToken"].is_string());
  EXPECT_TRUE(pair["expiresIn"].is_number_integer());
  EXPECT_EQ(pair["user"]["email"], "ada@example.org");
  EXPECT_TRUE(pair["user"]["id"].is_string());

  const struct {
    const char* path;
    std::string body;
    int status;
    const char* detail;
  } cases[] = {
      {"/v1/auth/register", R"({"email":"ADA@example.org","password":"password1"})", 409,
       "Email is already registered."},
      {"/v1/auth/register", R"({"email":"ada","password":"password1"})", 400,
       "Enter a valid email address."},
      {"/v1/auth/register", R"({"email":"b@example.org","password":"short"})", 400,
       "Password must be at least 8 characters."},
      {"/v1/auth/register", R"({"email":"b@example.org"})", 400,
       "Send a JSON object with the strings email and password."},
      {"/v1/auth/register", R"(["email","password"])", 400,
       "Send a JSON object with the strings email and password."},
      {"/v1/auth/login", "not json", 400,
       "Send a JSON object with the strings email and password."},
      {"/v1/auth/login", R"({"email":"ada@example.org","password":"wrong-one"})", 401,
       "Email or password is incorrect."},
      {"/v1/auth/login", R"({"email":"","password":""})", 400, "Email and password are required."},
      {"/v1/auth/refresh", R"({"refreshToken":"forged"})", 401,
       "Refresh token is invalid or expired."},
      {"/v1/auth/refresh", R"({"refreshToken":5})", 400,
       "Send a JSON object with the string refreshToken."},
      {"/v1/auth/logout", "{}", 400, "Send a JSON object with the string refreshToken."},
  };
  for (const auto& c : cases) {
    auto res = client().Post(("/zendra" + std::string(c.path)).c_str(), c.body, "application/json");
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path << " " << c.body;
    EXPECT_EQ(json::parse(res->body)["detail"], c.detail) << c.path << " " << c.body;
  }
  // A 100 KiB body of spaces on login is refused with 400.
  auto big =
      client().Post("/zendra/v1/auth/login", std::string(100 * 1024, ' '), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 400);
}

TEST_F(ServiceHttpTest, RefreshRotatesAndLogoutRevokes) {
  const auto pair = signUp();
  auto refreshed = postJson("/v1/auth/refresh", {{"refreshToken", pair["refreshToken"]}});
  ASSERT_EQ(refreshed->status, 200);
  const auto next = json::parse(refreshed->body);
  EXPECT_NE(next["refreshToken"], pair["refreshToken"]);
  EXPECT_EQ(next["user"], pair["user"]);
  // Once rotated, the old refresh token is refused.
  EXPECT_EQ(postJson("/v1/auth/refresh", {{"refreshToken", pair["refreshToken"]}})->status, 401);
  // The reuse ended that sign-in; a new one is signed out explicitly.
  auto login =
      postJson("/v1/auth/login", {{"email", pair["user"]["email"]}, {"password", "password1"}});
  const auto fresh = json::parse(login->body);
  EXPECT_EQ(postJson("/v1/auth/logout", {{"refreshToken", fresh["refreshToken"]}})->status, 200);
  EXPECT_EQ(postJson("/v1/auth/refresh", {{"refreshToken", fresh["refreshToken"]}})->status, 401);
  // After logout, the access token from that sign-in is refused as well.
  auto res = client().Get("/zendra/v1/pronunciation?lookupText=apple",
                          {{"Authorization", "Bearer " + fresh["accessToken"].get<std::string>()}});
  EXPECT_EQ(res->status, 401);
}

TEST_F(ServiceHttpTest, LookupStreamsTheWordUnderTheHotspot) {
  const auto token = signUp()["accessToken"].get<std::string>();
  QPointF hotspot;
  const auto png = renderCapture("The children ran to the store", "children", &hotspot);
  auto res = lookup(token, upload(png, hotspot));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/event-stream");
  const auto events = parseEvents(res->body);
  // At least one delta event for the headword, further deltas, and the final lookup.completed
  // event.
  ASSERT_GE(events.size(), 3u) << res->body;
  EXPECT_EQ(events.front().name, "lookup.field.delta");
  EXPECT_EQ(events.front().data["field"], "entry.headword");
  EXPECT_EQ(events.front().data["delta"], "child");
  std::map<std::string, std::string> streamed;
  // Every event but the last must be a delta, with seq counting 0, 1, 2 and so on; the deltas are
  // joined per field.
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].name, "lookup.field.delta");
    EXPECT_EQ(events[i].data["seq"], int(i));
    streamed[events[i].data["field"]] += events[i].data["delta"].get<std::string>();
  }
  ASSERT_EQ(events.back().name, "lookup.completed");
  const auto& result = events.back().data;
  EXPECT_TRUE(result["error"].is_null());
  EXPECT_EQ(result["selectedUnit"]["text"], "children");
  EXPECT_EQ(result["selectionReason"], "contains_hotspot");
  const auto& entry = result["entry"];
  EXPECT_EQ(entry["headword"], "child");
  EXPECT_EQ(entry["partOfSpeech"], "noun");
  EXPECT_NE(entry["meaning"].get<std::string>().find("a young person of either sex"),
            std::string::npos);
  EXPECT_EQ(entry["sentenceTranslation"], "");
  // The joined deltas of each field must equal that field in the completed entry.
  for (const char* field : {"headword", "partOfSpeech", "meaning", "sentence", "phonetic"})
    EXPECT_EQ(streamed[std::string("entry.") + field], entry[field].get<std::string>()) << field;

  // The entry's audio address works without a token; an unknown one does not.
  const auto url = entry["pronunciationUrl"].get<std::string>();
  // The audio address must be absolute, for the service's own host and port.
  const std::string prefix = "http://127.0.0.1:" + std::to_string(service_->port()) + "/zendra/";
  ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
  // Cutting prefix.size() - 8 keeps the 8 characters of "/zendra/", so the request path starts
  // with /zendra/ and sends no token.
  auto audio = client().Get(url.substr(prefix.size() - 8).c_str());
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->status, 200);
  EXPECT_EQ(audio->get_header_value("Content-Type"), "audio/wav");
  EXPECT_EQ(audio->body.substr(0, 4), "RIFF");
  // A well-formed but unknown id gives 404.
  EXPECT_EQ(
      client().Get("/zendra/v1/pronunciation/audio/0123456789abcdef0123456789abcdef.wav")->status,
      404);
}

TEST_F(ServiceHttpTest, LookupAwayFromTextSelectsNothing) {
  const auto token = signUp()["accessToken"].get<std::string>();
  QPointF hotspot;
  const auto png = renderCapture("The children ran", "ran", &hotspot);
  // (100, 40) lies far from text drawn at x 500 and baseline 145, so the stream holds only the
  // completed event, with every field null.
  auto res = lookup(token, upload(png, QPointF(100, 40)));
  ASSERT_EQ(res->status, 200);
  const auto events = parseEvents(res->body);
  ASSERT_EQ(events.size(), 1u) << res->body;
  EXPECT_EQ(events[0].name, "lookup.completed");
  EXPECT_TRUE(events[0].data["selectedUnit"].is_null());
  EXPECT_TRUE(events[0].data["entry"].is_null());
  EXPECT_TRUE(events[0].data["error"].is_null());
}

TEST_F(ServiceHttpTest, LookupRefusesBadRequests) {
  const auto token = signUp()["accessToken"].get<std::string>();
  QPointF hotspot;
  const auto png = renderCapture("word", "word", &hotspot);
  auto items = upload(png, hotspot);

  // A bad token and a missing header both give 401, and only the missing header is checked for the
  // Bearer challenge.
  EXPECT_EQ(lookup("not-a-token", items)->status, 401);
  auto noAuth = client().Post("/zendra/v1/lookup/stream", httplib::Headers{}, items);
  EXPECT_EQ(noAuth->status, 401);
  EXPECT_EQ(noAuth->get_header_value("WWW-Authenticate"), "Bearer");

  auto jpeg = items;
  // Only the image bytes change; the filename and content type still claim a PNG.
  jpeg[3].content = "\xff\xd8\xff\xe0 not a png";
  auto res = lookup(token, jpeg);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body)["detail"], "The image must be a PNG.");

  auto huge = items;
  // The PNG followed by 9 MiB of zero bytes is refused; ASSERT_TRUE first checks that a reply
  // arrived at all.
  huge[3].content = png + std::string(9 * 1024 * 1024, '\0');
  res = lookup(token, huge);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);

  auto outside = items;
  // An x value of 5000 is past the 1536-pixel width.
  outside[0].content = "5000.0";
  EXPECT_EQ(json::parse(lookup(token, outside)->body)["detail"],
            "The hotspot lies outside the image.");

  // A JSON body on the lookup route is refused before any image is read.
  res = client().Post("/zendra/v1/lookup/stream", {{"Authorization", "Bearer " + token}},
                      R"({"image":"x"})", "application/json");
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(json::parse(res->body)["detail"], "The upload must be multipart/form-data.");
}

TEST_F(ServiceHttpTest, PronunciationNeedsATokenAndAWord) {
  const auto token = signUp()["accessToken"].get<std::string>();
  const httplib::Headers auth{{"Authorization", "Bearer " + token}};
  // The "+" in the query decodes to a space, as the echoed lookupText shows.
  auto res = client().Get("/zendra/v1/pronunciation?lookupText=look+up", auth);
  ASSERT_EQ(res->status, 200);
  const auto reply = json::parse(res->body);
  EXPECT_EQ(reply["lookupText"], "look up");
  EXPECT_EQ(reply["phonetic"].get<std::string>().front(), '/');
  EXPECT_NE(reply["pronunciationUrl"].get<std::string>().find("/zendra/v1/pronunciation/audio/"),
            std::string::npos);
  EXPECT_EQ(client().Get("/zendra/v1/pronunciation?lookupText=apple")->status, 401);
  // An empty word, one starting with a hyphen and an encoded "$(id)" are each refused with 400.
  for (const char* bad : {"", "-w%20x", "%24(id)"}) {
    auto refused =
        client().Get(("/zendra/v1/pronunciation?lookupText=" + std::string(bad)).c_str(), auth);
    EXPECT_EQ(refused->status, 400) << bad;
  }
  // A path outside /zendra gives 404 even with a valid token.
  EXPECT_EQ(client().Get("/elsewhere", auth)->status, 404);
}

TEST_F(ServiceHttpTest, EachRequestIsLoggedOnceWithoutSecrets) {
  // A line is written once its reply has gone out, so lines trail their replies a little:
  // let those of earlier tests land first, and wait for this test's two.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Count taken after the pause, so only lines from this test follow it.
  const auto before = logLines().size();
  const auto pair = signUp();
  const auto token = pair["accessToken"].get<std::string>();
  client().Get("/zendra/v1/pronunciation?lookupText=secretword",
               {{"Authorization", "Bearer " + token}});
  // Polls for up to 200 × 10 ms = 2 s until two new lines exist; the extra 100 ms lets any surplus
  // line show up in the count.
  for (int i = 0; i < 200 && logLines().size() < before + 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto all = logLines();
  const std::vector<std::string> lines(all.begin() + before, all.end());
  ASSERT_EQ(lines.size(), 2u);
  const std::regex shape(
      R"(zendra-service: (POST /zendra/v1/auth/register|GET /zendra/v1/pronunciation) 200 \d+ms)");
  EXPECT_TRUE(std::regex_match(lines[0], shape)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], shape)) << lines[1];
  // The first 24 characters reach into the method, so the two lines must come from different
  // requests.
  EXPECT_NE(lines[0].substr(0, 24), lines[1].substr(0, 24)) << "one line per request";
  // Every line collected so far, not just these two, must leave out both tokens, the password and
  // the looked-up word.
  for (const auto& line : all) {
    EXPECT_EQ(line.find(token), std::string::npos);
    EXPECT_EQ(line.find(pair["refreshToken"].get<std::string>()), std::string::npos);
    EXPECT_EQ(line.find("password1"), std::string::npos);
    EXPECT_EQ(line.find("secretword"), std::string::npos);
  }
}

}  // namespace
}  // namespace zendra::service
