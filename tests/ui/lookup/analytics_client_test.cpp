// The usage-analytics client posts events to its endpoint without ever holding up its caller.
#include "ui/lookup/analytics_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <mutex>
#include <thread>

#include "tests/support/coro.h"

namespace zendra::ui {
namespace {

using zendra::testing::runTask;
using zendra::testing::waitUntil;

// The server runs its handlers on its own thread, so bodies is guarded by a mutex while it
// listens.
TEST(AnalyticsClient, postsOneJsonEventPerLogCall) {
  httplib::Server server;
  server.set_keep_alive_timeout(1);  // stop() waits for idle kept-alive clients this long
  std::mutex mutex;
  std::vector<std::string> bodies;
  server.Post("/events", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    bodies.push_back(request.body);
    response.status = 204;
  });
  // Binds an unused loopback port and returns its number, which the client URL then uses.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });

  AnalyticsClient client(nullptr, QUrl(QString("http://127.0.0.1:%1/events").arg(port)));
  // Each test awaits initialize() before logging any event.
  runTask(client.initialize());
  QSignalSpy posted(&client, &AnalyticsClient::eventPosted);
  client.logEvent("translate_triggered");
  ASSERT_TRUE(waitUntil([&] { return posted.count() == 1; }));
  // The signal's second argument is true when the post succeeded.
  EXPECT_TRUE(posted.at(0).at(1).toBool());
  server.stop();
  thread.join();

  // After stop() and join() the server thread is gone, so bodies is read without the lock.
  ASSERT_EQ(bodies.size(), 1u);
  QJsonObject event = QJsonDocument::fromJson(QByteArray::fromStdString(bodies[0])).object();
  EXPECT_EQ(event.value("event").toString(), "translate_triggered");
  EXPECT_FALSE(event.value("timestamp").toString().isEmpty());
}

TEST(AnalyticsClient, aSilentEndpointNeverBlocksTheCaller) {
  // An endpoint that answers only after the client's limit: the post can only time out.
  httplib::Server server;
  server.set_keep_alive_timeout(1);  // stop() waits for idle kept-alive clients this long
  server.Post("/events", [&](const httplib::Request&, httplib::Response& response) {
    // 1500 ms is well past the 300 ms post timeout set below, so the client gives up first.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    response.status = 204;
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });

  AnalyticsClient client(nullptr, QUrl(QString("http://127.0.0.1:%1/events").arg(port)));
  client.setPostTimeout(std::chrono::milliseconds(300));
  runTask(client.initialize());
  QSignalSpy posted(&client, &AnalyticsClient::eventPosted);
  client.logEvent("translate_triggered");
  // No waitUntil has run yet, so the event loop has had no chance to deliver any reply.
  EXPECT_EQ(posted.count(), 0);  // logEvent returned before any answer
  ASSERT_TRUE(waitUntil([&] { return posted.count() == 1; }, std::chrono::seconds(10)));
  // A timed-out post still emits eventPosted, with false as its success flag.
  EXPECT_FALSE(posted.at(0).at(1).toBool());
  server.stop();
  thread.join();
}

TEST(AnalyticsClient, withoutEndpointEventsAreOnlyLogged) {
  // Clearing the variable gives the default-constructed client no endpoint.
  qunsetenv("ZENDRA_ANALYTICS_URL");
  AnalyticsClient client;
  runTask(client.initialize());
  QSignalSpy posted(&client, &AnalyticsClient::eventPosted);
  client.logEvent("translate_triggered");
  zendra::testing::spin(std::chrono::milliseconds(50));
  EXPECT_EQ(posted.count(), 0);
  // No post is made, yet the event still counts as logged.
  EXPECT_EQ(client.loggedCount(), 1);
}

}  // namespace
}  // namespace zendra::ui
