// The whole update road against a local HTTP server: feed, download with rising progress,
// signature and length checks, extraction, install into a temporary directory, relaunch.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <thread>

#include "host/updates/updater_coordinator.h"
#include "platform/fake/timers_fake.h"
#include "platform/x11/updater_x11.h"
#include "tests/platform/test_archive.h"
#include "tests/support/coro.h"

namespace zendra::host::updates {
namespace {

using namespace std::chrono_literals;

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class UpdaterIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(publicKey_, secretKey_);
    install_ = root_.filePath("Zendra");
    writeFile(install_ + "/VERSION", "1");
    writeFile(install_ + "/bin/zendra", "#!/bin/sh\necho old\n");

    // Random bytes do not compress: the archive is large enough to arrive in many chunks.
    QByteArray data(512 * 1024, Qt::Uninitialized);
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    archive_ = zendra::testing::makeTarGz({{"VERSION", "2", 0644},
                                           {"bin/zendra", "#!/bin/sh\necho new\n", 0755},
                                           {"lib/zendra/data.bin", data, 0644}});

    server_.Get("/appcast.xml", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(feed_.toStdString(), "application/rss+xml");
    });
    server_.Get("/zendra-2.tar.gz", [this](const httplib::Request&, httplib::Response& r) {
      const QByteArray body = served_;
      r.set_content_provider(size_t(body.size()), "application/gzip",
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                               // Small paced chunks, so that progress is seen rising.
                               const size_t n = std::min<size_t>(length, 32 * 1024);
                               sink.write(body.constData() + offset, n);
                               std::this_thread::sleep_for(2ms);
                               return true;
                             });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() before the server loop runs would be lost and join() would wait forever.
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }

  void TearDown() override {
    coordinator_.reset();  // closes its kept-alive connections, so the server stops at once
    server_.stop();
    thread_.join();
  }

  // The feed offering build 2 with the given announced length and signature over `signed_`.
  void publish(const QByteArray& servedArchive, const QByteArray& signedArchive,
               qsizetype announcedLength) {
    served_ = servedArchive;
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr,
                         reinterpret_cast<const unsigned char*>(signedArchive.constData()),
                         size_t(signedArchive.size()), secretKey_);
    const QByteArray sig =
        QByteArray(reinterpret_cast<const char*>(signature), crypto_sign_BYTES).toBase64();
    feed_ = QStringLiteral(
                "<?xml version=\"1.0\"?><rss version=\"2.0\" "
                "xmlns:sparkle=\"urn:zendra:appcast\"><channel><title>Zendra</title>"
                "<item><title>Old</title><enclosure url=\"/old.tar.gz\" length=\"1\" "
                "sparkle:version=\"1\" sparkle:shortVersionString=\"1.0.0\"/></item>"
                "<item><title>New</title><enclosure url=\"zendra-2.tar.gz\" length=\"%1\" "
                "type=\"application/gzip\" sparkle:version=\"2\" "
                "sparkle:shortVersionString=\"2.0.0\" sparkle:edSignature=\"%2\"/></item>"
                "</channel></rss>")
                .arg(announcedLength)
                .arg(QString::fromLatin1(sig));
  }

  void makeCoordinator(QString feedUrl, int firstAutomaticCheckMs = 60000) {
    platform::UpdaterConfig config;
    config.feedUrl = std::move(feedUrl);
    config.publicKey =
        QByteArray(reinterpret_cast<const char*>(publicKey_), crypto_sign_PUBLICKEYBYTES);
    config.currentVersion = "1";
    config.installDirectory = install_;
    config.relaunchProgram = "bin/zendra";
    config.relaunchArguments = {"--relaunched"};
    config.timeoutMs = 10000;
    config.firstAutomaticCheckMs = firstAutomaticCheckMs;
    config.relaunch = [this](const QString& program, const QStringList& arguments) {
      relaunches_.push_back(program + " " + arguments.join(' '));
      return true;
    };
    coordinator_ = std::make_unique<UpdaterCoordinator>(
        timers_, BundleVersions{install_ + "/bin", "1.0.0", "1"},
        [config](platform::UpdaterUserDriver& driver) {
          return std::make_unique<platform::AppcastUpdater>(config, driver);
        });
    coordinator_->onStateChanged = [this](const UpdaterState& s) { states_.push_back(s); };
    coordinator_->start();
    ASSERT_NE(coordinator_->updater(), nullptr);
  }

  QString feedUrl() const { return QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(port_); }

  bool waitForStage(UpdaterStage stage) {
    return zendra::testing::waitUntil([&] { return coordinator_->state().stage == stage; }, 20s);
  }

  std::vector<UpdaterStage> distinctStages() const {
    std::vector<UpdaterStage> out;
    for (const auto& s : states_)
      if (out.empty() || out.back() != s.stage) out.push_back(s.stage);
    return out;
  }

  QTemporaryDir root_;
  QString install_;
  unsigned char publicKey_[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey_[crypto_sign_SECRETKEYBYTES];
  QByteArray archive_, served_;
  QString feed_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  platform::FakeTimers timers_;
  std::unique_ptr<UpdaterCoordinator> coordinator_;
  std::vector<UpdaterState> states_;
  std::vector<QString> relaunches_;
};

TEST_F(UpdaterIntegration, ChecksDownloadsExtractsInstallsAndRelaunches) {
  publish(archive_, archive_, archive_.size());
  makeCoordinator(feedUrl());
  coordinator_->checkForUpdatesIfPossible();
  ASSERT_TRUE(waitForStage(UpdaterStage::readyToInstall))
      << stageName(coordinator_->state().stage) << " "
      << coordinator_->state().errorMessage.value_or("");
  EXPECT_EQ(distinctStages(),
            (std::vector<UpdaterStage>{UpdaterStage::checking, UpdaterStage::updateAvailable,
                                       UpdaterStage::downloading, UpdaterStage::extracting,
                                       UpdaterStage::readyToInstall}));
  EXPECT_EQ(coordinator_->state().version, "2.0.0");
  EXPECT_EQ(coordinator_->state().build, "2");

  std::vector<double> progress;
  for (const auto& s : states_)
    if (s.stage == UpdaterStage::downloading && s.progress) progress.push_back(*s.progress);
  ASSERT_GE(progress.size(), 4u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.front(), 0.0);
  EXPECT_EQ(progress.back(), 1.0);
  // Nothing is installed before the user asks.
  EXPECT_EQ(readFile(install_ + "/VERSION"), "1");
  EXPECT_TRUE(relaunches_.empty());

  ASSERT_TRUE(coordinator_->installAndRelaunch());
  ASSERT_TRUE(zendra::testing::waitUntil([&] { return !relaunches_.empty(); }, 20s));
  EXPECT_EQ(relaunches_, std::vector<QString>{install_ + "/bin/zendra --relaunched"});
  EXPECT_EQ(readFile(install_ + "/VERSION"), "2");
  EXPECT_EQ(readFile(install_ + "/bin/zendra"), "#!/bin/sh\necho new\n");
  EXPECT_TRUE(QFileInfo(install_ + "/bin/zendra").isExecutable());
  EXPECT_FALSE(QFileInfo::exists(install_ + ".update"));
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::installing);
}

struct BadArchive {
  const char* name;
  bool tamper;            // one byte of the served archive changed after signing
  qsizetype lengthDelta;  // announced length minus the real one
  const char* message;
};

void PrintTo(const BadArchive& c, std::ostream* os) {
  *os << c.name;
}

class UpdaterRefusesArchive : public UpdaterIntegration,
                              public ::testing::WithParamInterface<BadArchive> {};

TEST_P(UpdaterRefusesArchive, EndsInErrorWithNothingInstalled) {
  const BadArchive& c = GetParam();
  QByteArray served = archive_;
  if (c.tamper) served[served.size() / 2] = char(served[served.size() / 2] ^ 0x01);
  publish(served, archive_, archive_.size() + c.lengthDelta);
  makeCoordinator(feedUrl());
  coordinator_->checkForUpdatesIfPossible();
  ASSERT_TRUE(waitForStage(UpdaterStage::error));
  EXPECT_EQ(coordinator_->state().errorCode, "updater_error");
  EXPECT_NE(coordinator_->state().errorMessage.value_or("").find(c.message), std::string::npos)
      << coordinator_->state().errorMessage.value_or("");
  EXPECT_FALSE(coordinator_->installAndRelaunch());
  zendra::testing::spin(100ms);
  for (const auto& s : states_) EXPECT_NE(s.stage, UpdaterStage::readyToInstall);
  EXPECT_EQ(readFile(install_ + "/VERSION"), "1");
  EXPECT_FALSE(QFileInfo::exists(install_ + ".update"));
  EXPECT_TRUE(relaunches_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterRefusesArchive,
    ::testing::Values(BadArchive{"tampered", true, 0, "signature is not valid"},
                      BadArchive{"shorterThanAnnounced", false, 10, "feed announced"},
                      BadArchive{"longerThanAnnounced", false, -10, "feed announced"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdaterIntegration, AutomaticCheckStagesTheUpdateInTheBackground) {
  publish(archive_, archive_, archive_.size());
  makeCoordinator(feedUrl(), 10);
  ASSERT_TRUE(waitForStage(UpdaterStage::readyToInstall));
  // Nobody asked: no `checking` stage, straight to the found update.
  EXPECT_EQ(distinctStages().front(), UpdaterStage::updateAvailable);
  EXPECT_EQ(readFile(install_ + "/VERSION"), "1");
}

TEST_F(UpdaterIntegration, NoFeedConfiguredFindsNothing) {
  makeCoordinator(QString());
  coordinator_->checkForUpdatesIfPossible();
  EXPECT_EQ(coordinator_->state().stage, UpdaterStage::upToDate);
}

TEST_F(UpdaterIntegration, UnreachableFeedIsAnError) {
  makeCoordinator(QStringLiteral("http://127.0.0.1:%1/missing.xml").arg(port_));
  coordinator_->checkForUpdatesIfPossible();
  ASSERT_TRUE(waitForStage(UpdaterStage::error));
  EXPECT_EQ(coordinator_->state().errorCode, "updater_error");
}

}  // namespace
}  // namespace zendra::host::updates
