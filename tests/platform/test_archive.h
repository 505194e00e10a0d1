// Builds gzip-compressed tar archives in memory for update tests.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <string>
#include <tuple>
#include <vector>

namespace zendra::testing {

// One archive member: its path as stored, its contents and its permission bits.
using ArchiveMember = std::tuple<std::string, QByteArray, int>;

inline QByteArray makeTarGz(const std::vector<ArchiveMember>& members) {
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  std::vector<char> buffer(8 * 1024 * 1024);
  size_t used = 0;
  archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
  for (const auto& [path, contents, mode] : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, path.c_str());
    archive_entry_set_size(e, contents.size());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, mode);
    archive_write_header(a, e);
    archive_write_data(a, contents.constData(), size_t(contents.size()));
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return QByteArray(buffer.data(), qsizetype(used));
}

}  // namespace zendra::testing
