// Update archives: checking a download against its feed entry, extracting it, and swapping it
// in for the installed directory.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/result.h"

namespace zendra::platform {

using ArchiveResult = Result<Unit, std::string>;

// The file at `path` must be exactly `expectedLength` bytes (when that is above 0) and carry a
// valid ed25519 `signature` by `publicKey` over all its bytes. Nothing else is trusted.
ArchiveResult verifyArchive(const QString& path, uint64_t expectedLength,
                            const QByteArray& signature, const QByteArray& publicKey);

// Extracts the archive (any format libarchive reads: tar.gz, tar.xz, zip…) into the existing,
// empty `destination`, reporting the fraction read so far. Entries with absolute paths, ".."
// components or links leading outside `destination` are refused. Any thread.
ArchiveResult extractArchive(const QString& archivePath, const QString& destination,
                             const std::function<void(double)>& progress);

// Puts `stagedDirectory` in place of `installDirectory` in one step (both on one file system),
// then removes the old copy. A missing install directory is simply created from the staged one.
ArchiveResult replaceDirectory(const QString& installDirectory, const QString& stagedDirectory);

}  // namespace zendra::platform
