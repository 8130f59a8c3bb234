#include "platform/files/record_managers.h"

#include <filesystem>

#include "platform/files/file_name.h"
#include "platform/files/local/local_history.h"
#include "platform/files/local/sqlite_store.h"
#include "platform/files/server/server_history.h"
#include "platform/files/server/server_store.h"
#include "platform/lang/runtime_settings.h"

namespace rlz::files {
namespace {

// The size of the program's name items, and the longest name it forms after a data directory:
// the tax-rate master's, with the separator and the server's suffix.
constexpr std::size_t kNameItemSize = 64;
constexpr std::string_view kLongestServerName = "/S0000ZR.DAT,BTRV";

// Whether the name item is full to its last byte without the record-manager suffix that the
// settings ask for: the program's cut took it off, and the name then goes neither to the server
// nor, silently, to a local file.
bool lost_its_suffix(std::string_view name_item) {
  return lang::selected_record_manager() == lang::RecordManager::kServer &&
         !names_server_file(name_item) && name_item.size() == kNameItemSize &&
         name_item.back() != ' ';
}

}  // namespace

OpenedStore open_record_store(std::string_view name_item, OpenMode mode, const RecordLayout& layout,
                              std::string& path_for_messages) {
  const auto path = host_path_of(name_item);
  if (!path) {
    path_for_messages = std::string(name_item);
    return {{FileStatus::kBadName, "no usable file name"}, nullptr};
  }
  if (lost_its_suffix(name_item)) {
    path_for_messages = *path;
    return {{FileStatus::kBadName,
             "the data directory is too long for a master on the server: it may have at most " +
                 std::to_string(kNameItemSize - kLongestServerName.size()) + " characters"},
            nullptr};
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

Outcome read_change_history(std::string_view name_item, const RecordLayout& layout,
                            std::vector<RecordChange>& changes) {
  const auto path = host_path_of(name_item);
  if (!path) return {FileStatus::kBadName, "no usable file name"};
  if (names_server_file(name_item)) return read_server_change_history(*path, changes);
  return read_local_change_history(*path, layout, changes);
}

}  // namespace rlz::files
