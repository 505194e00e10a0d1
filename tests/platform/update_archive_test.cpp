// Update archives: the length and signature checks, safe extraction, and the directory swap.
#include "platform/update_archive.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/platform/test_archive.h"

namespace zendra::platform {
namespace {

// Creates any missing parent directories first, so nested paths such as install + "/VERSION" work;
// returns the path so the call can be used inline.
QString write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// An unreadable or absent file reads as the marker "<missing>", so a failed EXPECT_EQ shows that
// marker instead of an empty value.
QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(VerifyArchive, LengthAndSignatureMustBothMatch) {
  // sodium_init answers 0, or 1 if already initialised, and a negative number on failure;
  // crypto_sign_keypair needs it first.
  ASSERT_GE(sodium_init(), 0);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  const QByteArray key(reinterpret_cast<const char*>(pk), sizeof pk);
  QTemporaryDir dir;
  const QByteArray bytes = "archive bytes";
  const QString path = write(dir.filePath("a"), bytes);
  // A detached signature over exactly the archive bytes, crypto_sign_BYTES long, made with the
  // secret half of the fresh key pair.
  QByteArray signature(crypto_sign_BYTES, 0);
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                       size_t(bytes.size()), sk);

  EXPECT_TRUE(verifyArchive(path, uint64_t(bytes.size()), signature, key).ok());
  EXPECT_TRUE(verifyArchive(path, 0, signature, key).ok());  // no length announced
  // One byte more than the file: a wrong length alone must fail although the signature is valid.
  EXPECT_FALSE(verifyArchive(path, uint64_t(bytes.size()) + 1, signature, key).ok());
  QByteArray other = signature;
  // Flipping the lowest bit of the first byte keeps the signature's length but makes it invalid.
  other[0] = char(other[0] ^ 1);
  EXPECT_FALSE(verifyArchive(path, 0, other, key).ok());
  EXPECT_FALSE(verifyArchive(path, 0, QByteArray(), key).ok());
  EXPECT_FALSE(verifyArchive(path, 0, signature, QByteArray()).ok());  // no key configured
  EXPECT_FALSE(verifyArchive(dir.filePath("missing"), 0, signature, key).ok());
}

TEST(ExtractArchive, WritesMembersAndReportsProgressToTheEnd) {
  QTemporaryDir dir;
  const QString archive =
      write(dir.filePath("u.tar.gz"),
            zendra::testing::makeTarGz({{"bin/zendra", "run", 0755}, {"VERSION", "2", 0644}}));
  const QString out = dir.filePath("out");
  QDir().mkpath(out);
  std::vector<double> progress;
  // Every progress fraction is recorded; the last one must be exactly 1.0.
  ASSERT_TRUE(extractArchive(archive, out, [&](double f) { progress.push_back(f); }).ok());
  EXPECT_EQ(read(out + "/bin/zendra"), "run");
  // The member's mode 0755 must come through extraction as an executable file.
  EXPECT_TRUE(QFileInfo(out + "/bin/zendra").isExecutable());
  EXPECT_EQ(read(out + "/VERSION"), "2");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0);
}

TEST(ExtractArchive, RefusesPathsLeavingTheDestination) {
  // Each escape targets a place outside out/inner: "../escaped" and "a/../../escaped" both resolve
  // to out/escaped, which is checked, and the absolute path is checked directly.
  for (const char* evil : {"../escaped", "/tmp/zendra-escaped-absolute", "a/../../escaped"}) {
    QTemporaryDir dir;
    const QString archive =
        write(dir.filePath("u.tar.gz"), zendra::testing::makeTarGz({{evil, "x", 0644}}));
    const QString out = dir.filePath("out/inner");
    QDir().mkpath(out);
    EXPECT_FALSE(extractArchive(archive, out, {}).ok()) << evil;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/escaped"))) << evil;
    EXPECT_FALSE(QFileInfo::exists("/tmp/zendra-escaped-absolute")) << evil;
  }
  QTemporaryDir dir;
  // Bytes that are not an archive must also make extraction fail.
  const QString garbage = write(dir.filePath("g"), "not an archive at all");
  EXPECT_FALSE(extractArchive(garbage, dir.path(), {}).ok());
}

TEST(ReplaceDirectory, SwapsInTheStagedCopyAndDropsTheOld) {
  QTemporaryDir dir;
  const QString install = dir.filePath("Zendra");
  write(install + "/VERSION", "1");
  write(install + "/only-in-old", "x");
  const QString staged = dir.filePath("staged");
  write(staged + "/VERSION", "2");
  // After the swap the install holds only the staged contents: the old-only file is gone, and so
  // is the staged directory.
  ASSERT_TRUE(replaceDirectory(install, staged).ok());
  EXPECT_EQ(read(install + "/VERSION"), "2");
  EXPECT_FALSE(QFileInfo::exists(install + "/only-in-old"));
  EXPECT_FALSE(QFileInfo::exists(staged));

  // A first install: nothing to replace.
  const QString fresh = dir.filePath("Fresh");
  write(dir.filePath("staged2/VERSION"), "3");
  // The install path does not exist yet, and the swap must still succeed.
  ASSERT_TRUE(replaceDirectory(fresh, dir.filePath("staged2")).ok());
  EXPECT_EQ(read(fresh + "/VERSION"), "3");
  // A missing staged directory fails, and the read after it shows the existing install is left as
  // it was.
  EXPECT_FALSE(replaceDirectory(fresh, dir.filePath("no-such-staged")).ok());
  EXPECT_EQ(read(fresh + "/VERSION"), "3");
}

}  // namespace
}  // namespace zendra::platform
