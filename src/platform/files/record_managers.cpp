#include "platform/files/record_managers.h"

#include "platform/files/file_name.h"
#include "platform/files/sqlite_store.h"

namespace rlz::files {

OpenedStore open_record_store(std::string_view name_item, OpenMode mode, const RecordLayout& layout,
                              std::string& path_for_messages) {
  const auto path = host_path_of(name_item);
  if (!path) {
    path_for_messages = std::string(name_item);
    return {{FileStatus::kBadName, "no usable file name"}, nullptr};
  }
  path_for_messages = *path;
  return SqliteStore::open(*path, mode, layout);
}

}  // namespace rlz::files
