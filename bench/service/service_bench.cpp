// Lookup time of the reference service, from upload to "lookup.completed", for a 1536 x 270
// capture of one line of text; baselines in the same run: an HTTP round trip the service
// refuses at once, and recognition of the region alone.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "service/ocr_engine.h"
#include "service/service_instance.h"

namespace {

using namespace zendra::service;

// Set up once in main before any benchmark runs and shared by all of them: the running service and
// the thread serving it, an access token from registration, the PNG capture with its hotspot, and
// the directory holding the database.
struct Fixture {
  std::unique_ptr<ServiceInstance> service;
  std::thread thread;
  std::string token;
  std::string png;
  QPointF hotspot;  // the centre of "children" in the capture
  std::filesystem::path dir;
};

// This points at main's stack Fixture, and renderCapture writes the hotspot through it, so it must
// be set before that call.
Fixture* fixture = nullptr;

std::string renderCapture() {
  // The size matches the 1x capture band.
  QImage image(1536, 270, QImage::Format_RGB32);
  image.fill(Qt::white);
  QFont font("DejaVu Sans");
  font.setPixelSize(16);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPointF(40, 120), "Shipping the first version taught the team more than a");
  const QString line = "year of planning: the children ran to the store to buy bread.";
  painter.drawText(QPointF(40, 145), line);
  const QFontMetricsF metrics(font);
  // x is the text's left edge plus the advance of the text before "children" plus half that word's
  // width, which is the word's horizontal centre. For example, a 300 px prefix and a 60 px word
  // give 40 + 300 + 30 = 370. y sits a third of the ascent above the baseline, inside the letters.
  fixture->hotspot = QPointF(40 + metrics.horizontalAdvance(line.left(line.indexOf("children"))) +
                                 metrics.horizontalAdvance("children") / 2,
                             145 - metrics.ascent() / 3);
  painter.drawText(QPointF(40, 170), "Measure before you change anything, then measure again.");
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toStdString();
}

// The body the App sends: the three fields, then the image.
std::string multipartBody(const std::string& boundary, const std::string& png, QPointF hotspot) {
  std::string body;
  // Each field is written as a boundary line, its disposition header, a blank line, the value and
  // a CRLF.
  auto field = [&](const char* name, const std::string& value) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
            value + "\r\n";
  };
  // std::to_string prints a double with six decimals, so 370 becomes "370.000000".
  field("hotspotX", std::to_string(hotspot.x()));
  field("hotspotY", std::to_string(hotspot.y()));
  field("targetLang", "zh-CN");
  // The image part comes last, followed by the closing boundary with its trailing "--".
  body += "--" + boundary +
          "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"capture.png\"\r\n"
          "Content-Type: image/png\r\n\r\n" +
          png + "\r\n--" + boundary + "--\r\n";
  return body;
}

void BM_LookupUploadToCompleted(benchmark::State& state) {
  httplib::Client client("127.0.0.1", fixture->service->port());
  const std::string boundary = "----zendra-bench";
  // The body is built once, outside the loop, so each iteration times only the request and its
  // response.
  const std::string body = multipartBody(boundary, fixture->png, fixture->hotspot);
  double firstEventMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> firstEvent;
    std::string received;
    httplib::Request req;
    req.method = "POST";
    req.path = "/zendra/v1/lookup/stream";
    req.headers = {{"Authorization", "Bearer " + fixture->token}, {"Accept", "text/event-stream"}};
    req.set_header("Content-Type", "multipart/form-data; boundary=" + boundary);
    req.body = body;
    // The receiver runs for each piece of the response body, so the first arrival of any bytes
    // stands for the first event.
    req.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
      if (!firstEvent) firstEvent = std::chrono::steady_clock::now();
      received.append(data, length);
      return true;
    };
    auto res = client.send(req);
    // An iteration counts only if the stream completed and its headword for the word at the
    // hotspot ("children") is "child".
    if (!res || res->status != 200 || received.find("lookup.completed") == std::string::npos ||
        received.find("\"headword\":\"child\"") == std::string::npos) {
      state.SkipWithError("lookup did not complete with the expected word");
      break;
    }
    // When no body bytes arrived, nothing is added, although the iteration still counts in the
    // average.
    if (firstEvent)
      firstEventMs += std::chrono::duration<double, std::milli>(*firstEvent - start).count();
  }
  // kAvgIterations divides the summed milliseconds by the number of iterations.
  state.counters["firstEventMs"] =
      benchmark::Counter(firstEventMs, benchmark::Counter::kAvgIterations);
}
// Real time is used because the work happens on the service's threads, not in this thread's CPU
// time.
BENCHMARK(BM_LookupUploadToCompleted)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same upload refused for its token (HTTP, multipart reading, no lookup).
void BM_RefusedUploadRoundTrip(benchmark::State& state) {
  httplib::Client client("127.0.0.1", fixture->service->port());
  const std::string boundary = "----zendra-bench";
  const std::string body = multipartBody(boundary, fixture->png, fixture->hotspot);
  for (auto _ : state) {
    // The service never issued this token, so it answers 401. That measures HTTP and multipart
    // reading without any lookup.
    auto res = client.Post("/zendra/v1/lookup/stream", {{"Authorization", "Bearer refused"}}, body,
                           ("multipart/form-data; boundary=" + boundary).c_str());
    if (!res || res->status != 401) state.SkipWithError("expected a 401");
  }
}
BENCHMARK(BM_RefusedUploadRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: recognition of the region around the hotspot alone.
void BM_RecogniseRegionOnly(benchmark::State& state) {
  auto engine = OcrEngine::create();
  // Without an engine, the benchmark is skipped with the engine's own error text.
  if (!engine) return state.SkipWithError(engine.error().c_str());
  for (auto _ : state)
    benchmark::DoNotOptimize(
        (*engine)->wordsAround(fixture->png, fixture->hotspot.x(), fixture->hotspot.y()));
}
BENCHMARK(BM_RecogniseRegionOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Without OMP_THREAD_LIMIT, the process sets it to 1 and re-executes itself, so the limit is
// already present when the OCR library loads. The second run finds the variable set and goes on.
int main(int argc, char** argv) {
  // As the service does: OpenMP reads this when the OCR library loads, before main.
  if (!std::getenv("OMP_THREAD_LIMIT")) {
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
    ::execv("/proc/self/exe", argv);
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A GUI application is needed for the fonts and painting in renderCapture. The offscreen
  // platform is set earlier without overwriting an existing choice.
  QGuiApplication app(argc, argv);
  Fixture f;
  fixture = &f;
  // The directory name carries the process id, so separate runs get separate databases.
  f.dir = std::filesystem::temp_directory_path() / ("zendra-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(f.dir);
  ServiceConfig config;
  // Port 0 lets a free port be chosen, which the benchmarks read back through port().
  config.port = 0;
  config.databasePath = (f.dir / "accounts.sqlite").string();
  ServiceInstance::Options options;
  // The minimum password cost keeps the registration below fast.
  options.passwordCost = PasswordCost::minimum();
  options.log = [](const std::string&) {};
  auto instance = ServiceInstance::create(config, options);
  if (!instance) {
    std::fprintf(stderr, "service_bench: %s\n", instance.error().c_str());
    return 1;
  }
  f.service = std::move(*instance);
  // The service serves on its own thread until stop() is called at the end of main.
  f.thread = std::thread([&] { f.service->serve(); });
  httplib::Client client("127.0.0.1", f.service->port());
  // Registering a fresh account yields the access token that the upload benchmark sends.
  auto reg =
      client.Post("/zendra/v1/auth/register",
                  R"({"email":"bench@example.org","password":"password1"})", "application/json");
  if (!reg || reg->status != 200) return 1;
  f.token = nlohmann::json::parse(reg->body)["accessToken"];
  // This must run after `fixture` is set, since it stores the hotspot through that pointer.
  f.png = renderCapture();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Shutdown goes in this order: stop serving, join the thread, destroy the service, and only then
  // delete its database directory.
  f.service->stop();
  f.thread.join();
  f.service.reset();
  std::filesystem::remove_all(f.dir);
  return 0;
}
