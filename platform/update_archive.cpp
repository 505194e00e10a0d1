// Update archives: verification, extraction and the atomic swap of the installed directory.
#include "platform/update_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace zendra::platform {
namespace {

// Lets unique_ptr release libarchive read handles on every early return of extractArchive;
// WriteDeleter does the same for the disk writer.
struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

// Uses the last error libarchive recorded on `a`, and the fallback word only when the handle
// carries no message.
std::string archiveError(archive* a, const char* fallback) {
  const char* message = archive_error_string(a);
  return std::string("The update archive could not be extracted: ") +
         (message ? message : fallback);
}

// renameat2(RENAME_EXCHANGE) swaps two paths atomically; called through syscall() because
// the C library of older systems does not wrap it.
bool exchangePaths(const QByteArray& a, const QByteArray& b) {
  // The RENAME_EXCHANGE flag of renameat2; any failure, including a kernel or file system without
  // support, returns false so replaceDirectory falls back to two renames.
  constexpr unsigned kRenameExchange = 1u << 1;
  return syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(),
                 kRenameExchange) == 0;
}

}  // namespace

// Reads the whole file into memory, then checks length, key and signature in that order; the first
// failing check decides the error message.
ArchiveResult verifyArchive(const QString& path, uint64_t expectedLength,
                            const QByteArray& signature, const QByteArray& publicKey) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return makeError(std::string("The downloaded update could not be read"));
  const QByteArray bytes = file.readAll();
  // An expectedLength of 0 skips the length check entirely.
  if (expectedLength > 0 && uint64_t(bytes.size()) != expectedLength)
    return makeError("The update archive is " + std::to_string(bytes.size()) +
                     " bytes long but the feed announced " + std::to_string(expectedLength));
  // libsodium answers 0 or 1 when ready and a negative value only on failure, so repeated calls
  // are harmless.
  if (sodium_init() < 0) return makeError(std::string("The signature checker is unavailable"));
  if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
    return makeError(std::string("No valid update signing key is configured"));
  // The size check runs first, so crypto_sign_verify_detached is only reached with a signature of
  // exactly crypto_sign_BYTES.
  if (signature.size() != crypto_sign_BYTES ||
      crypto_sign_verify_detached(
          reinterpret_cast<const unsigned char*>(signature.constData()),
          reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
          reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
    return makeError(std::string("The update archive's signature is not valid"));
  return Unit{};
}

ArchiveResult extractArchive(const QString& archivePath, const QString& destination,
                             const std::function<void(double)>& progress) {
  std::unique_ptr<archive, ReadDeleter> in(archive_read_new());
  archive_read_support_filter_all(in.get());
  archive_read_support_format_all(in.get());
  const QByteArray path = QFile::encodeName(archivePath);
  // Clamped to at least 1 so an empty or unreadable file size cannot make the progress fraction
  // divide by zero.
  const double total = double(std::max<qint64>(QFileInfo(archivePath).size(), 1));
  if (archive_read_open_filename(in.get(), path.constData(), 64 * 1024) != ARCHIVE_OK)
    return makeError(archiveError(in.get(), "unreadable"));

  std::unique_ptr<archive, WriteDeleter> out(archive_write_disk_new());
  // Restores entry times and permissions, and makes the writer itself refuse ".." paths and writes
  // that pass through symlinks.
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  // The trailing slash lets each entry name be appended directly; "bin/app" under "/tmp/x" becomes
  // "/tmp/x/bin/app".
  const QString root = QDir(destination).absolutePath() + u'/';
  archive_entry* entry = nullptr;
  while (true) {
    const int r = archive_read_next_header(in.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) return makeError(archiveError(in.get(), "damaged"));
    const QString name =
        QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                             : archive_entry_pathname(entry));
    // Splitting on '/' catches ".." anywhere: "a/../b" yields ["a", "..", "b"] and is refused,
    // while "a..b" passes.
    if (name.isEmpty() || name.startsWith(u'/') || name.split(u'/').contains(QLatin1String("..")))
      return makeError("The update archive holds an unsafe path: " + name.toStdString());
    // Names are checked above, then written under the destination (an absolute path, which
    // is why libarchive's own absolute-path guard cannot be used).
    const QByteArray target = QFile::encodeName(root + name);
    // Rewrites the entry to its absolute target before the header is written, so the disk writer
    // creates it under the destination.
    archive_entry_set_pathname(entry, target.constData());
    // Hard links name another entry of the archive; they are placed under the root as well.
    if (const char* link = archive_entry_hardlink(entry)) {
      const QByteArray linkTarget = QFile::encodeName(root + QString::fromUtf8(link));
      archive_entry_set_hardlink(entry, linkTarget.constData());
    }
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
      return makeError(archiveError(out.get(), "unwritable"));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    // Copies the entry block by block; passing each block's offset lets the writer place data at
    // the right position, including after holes.
    while (true) {
      const int d = archive_read_data_block(in.get(), &block, &size, &offset);
      if (d == ARCHIVE_EOF) break;
      if (d != ARCHIVE_OK) return makeError(archiveError(in.get(), "damaged"));
      if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK)
        return makeError(archiveError(out.get(), "unwritable"));
    }
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
      return makeError(archiveError(out.get(), "unwritable"));
    // archive_filter_bytes with -1 counts raw bytes read from the file, compared against the file
    // size; min clamps read-ahead past the end to 1.
    if (progress) progress(std::min(1.0, double(archive_filter_bytes(in.get(), -1)) / total));
  }
  // Reports completion even when the archive had no entries and the loop never called progress.
  if (progress) progress(1.0);
  return Unit{};
}

ArchiveResult replaceDirectory(const QString& installDirectory, const QString& stagedDirectory) {
  const QString install = QDir(installDirectory).absolutePath();
  const QByteArray installPath = QFile::encodeName(install);
  const QByteArray stagedPath = QFile::encodeName(QDir(stagedDirectory).absolutePath());
  // With nothing installed, a single rename is enough and no old copy exists to remove.
  if (!QFileInfo::exists(install)) {
    if (::rename(stagedPath.constData(), installPath.constData()) != 0)
      return makeError(std::string("The update could not be moved into place"));
    return Unit{};
  }
  // After a successful exchange the staged path holds the previous installation, so removing it
  // deletes the old copy.
  if (exchangePaths(stagedPath, installPath)) {
    // The old copy now sits where the staged one was.
    QDir(QFile::decodeName(stagedPath)).removeRecursively();
    return Unit{};
  }
  // Without an atomic exchange: two renames, the old copy kept until the new one is in place.
  const QString old = install + QStringLiteral(".old");
  // Clears a leftover ".old" first, since renaming onto a non-empty directory fails.
  QDir(old).removeRecursively();
  const QByteArray oldPath = QFile::encodeName(old);
  if (::rename(installPath.constData(), oldPath.constData()) != 0)
    return makeError(std::string("The installed copy could not be moved aside"));
  // If the new copy cannot move in, the old one is renamed back; the result of that restoring
  // rename is not checked.
  if (::rename(stagedPath.constData(), installPath.constData()) != 0) {
    ::rename(oldPath.constData(), installPath.constData());
    return makeError(std::string("The update could not be moved into place"));
  }
  QDir(old).removeRecursively();
  return Unit{};
}

}  // namespace zendra::platform
