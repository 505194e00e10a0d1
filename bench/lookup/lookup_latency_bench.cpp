// Time from sending a lookup to its first event: consecutive lookups of one client (whose
// connections Qt would keep alive) against a new client each time (always a fresh connection).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>
#include <thread>

#include "toolkit/binary_messenger.h"
#include "toolkit/method_channel.h"
#include "ui/lookup/lookup_api_client.h"
#include "ui/lookup/native_auth_service.h"

using namespace zendra;
using namespace zendra::ui;

namespace {

const char* kDelta =
    "event: lookup.field.delta\ndata: "
    "{\"seq\":1,\"field\":\"entry.headword\",\"delta\":\"run\"}\n\n";

// The reference service's behaviour that matters here: TCP_NODELAY, kept-alive connections,
// the first event written as soon as the upload is read.
struct LocalService {
  LocalService() {
    server.set_tcp_nodelay(true);
    server.Post("/zendra/v1/lookup/stream", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
        sink.write(kDelta, std::strlen(kDelta));
        sink.done();
        return true;
      });
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalService() {
    server.stop();
    thread.join();
  }
  QUrl base() const { return QUrl(QString("http://127.0.0.1:%1/zendra").arg(port)); }

  httplib::Server server;
  std::thread thread;
  int port = 0;
};

// Answers every token request at once, as the host does when its session is fresh.
struct TokenHost {
  TokenHost() : channel(link.host(), "zendra/auth"), auth(link.app()) {
    channel.setMethodCallHandler(
        [](const toolkit::MethodCall&, toolkit::MethodResult r) { r.success("token"); });
  }
  toolkit::MessengerLink link;
  toolkit::MethodChannel channel;
  NativeAuthService auth;
};

NativeCapture capture() {
  NativeCapture c;
  c.imageBytes.resize(20 * 1024);  // the size of a typical PNG of the capture band
  for (size_t i = 0; i < c.imageBytes.size(); ++i) c.imageBytes[i] = static_cast<uint8_t>(i * 131);
  c.hotspotX = 240;
  c.hotspotY = 37.25;
  return c;
}

// Runs one lookup; answers the seconds until its first event, and drains the rest so that the
// connection can be reused.
QCoro::Task<double> firstEventSeconds(LookupApiClient& client, int64_t* serverSideMs) {
  QElapsedTimer clock;
  clock.start();
  auto events = client.lookupStream(capture());
  auto event = co_await events.begin();
  double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  if (event != events.end())
    if (const auto* timing = std::get_if<LookupStreamTiming>(&*event))
      *serverSideMs = timing->milliseconds;
  while (event != events.end()) co_await ++event;
  co_return seconds;
}

double run(LookupApiClient& client, int64_t* timingMs) {
  std::optional<double> result;
  firstEventSeconds(client, timingMs).then([&](double s) { result = s; });
  while (!result) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return *result;
}

void BM_FirstEventNewClient(benchmark::State& state) {
  LocalService service;
  TokenHost host;
  int64_t timingMs = 0;
  double sumTiming = 0;
  for (auto _ : state) {
    LookupApiClient client(host.auth, ApiConfig(service.base(), ""));  // a new connection pool
    state.SetIterationTime(run(client, &timingMs));
    sumTiming += static_cast<double>(timingMs);
  }
  state.counters["requestToFirstSseMs"] = sumTiming / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstEventNewClient)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_FirstEventSameClient(benchmark::State& state) {
  LocalService service;
  TokenHost host;
  LookupApiClient client(host.auth, ApiConfig(service.base(), ""));
  int64_t timingMs = 0;
  run(client, &timingMs);  // warms the client up: its HTTP thread and connection cache
  double sumTiming = 0;
  for (auto _ : state) {
    state.SetIterationTime(run(client, &timingMs));
    sumTiming += static_cast<double>(timingMs);
  }
  state.counters["requestToFirstSseMs"] = sumTiming / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstEventSameClient)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
