#include "platform/files/record_managers.h"

#include <filesystem>

#include "platform/files/file_name.h"
#include "platform/files/server/server_store.h"
#include "platform/files/sqlite_store.h"

namespace rlz::files {

OpenedStore open_record_store(std::string_view name_item, OpenMode mode, const RecordLayout& layout,
                              std::string& path_for_messages) {
  const auto path = host_path_of(name_item);
  if (!path) {
    path_for_messages = std::string(name_item);
    return {{FileStatus::kBadName, "no usable file name"}, nullptr};
  }
  // On the server too the master goes by this name; its failures' causes tell the server apart.
  if (names_server_file(name_item)) {
    path_for_messages = *path;
    return open_server_store(*path, mode);
  }
  // A local file by its whole path, as this process opened it: whoever reads the message may
  // not know the directory the window was started in.
  std::error_code no_directory;  // the current directory removed: the path as it was given
  const auto full = std::filesystem::absolute(*path, no_directory);
  path_for_messages = no_directory ? *path : full.lexically_normal().string();
  return SqliteStore::open(*path, mode, layout);
}

}  // namespace rlz::files
