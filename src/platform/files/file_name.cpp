#include "platform/files/file_name.h"

#include <algorithm>

#include "platform/lang/cp932.h"

namespace rlz::files {
namespace {

constexpr std::string_view kRecordManagerSuffix = ",BTRV";

// Turns every '\' that is a character of its own into '/'; the second byte of a double-byte
// character (ソ is 0x83 0x5C) stays as it is.
void turn_cp932_separators(std::string& path) {
  for (std::size_t position = 0; position < path.size(); ++position) {
    if (lang::is_cp932_lead_byte(path[position])) {
      ++position;
    } else if (path[position] == '\\') {
      path[position] = '/';
    }
  }
}

}  // namespace

bool names_server_file(std::string_view name_item) {
  return name_item.substr(0, name_item.find_last_not_of(' ') + 1).ends_with(kRecordManagerSuffix);
}

std::optional<std::string> host_path_of(std::string_view name_item) {
  if (name_item.find('\0') != std::string_view::npos) return std::nullopt;
  std::string_view name = name_item.substr(0, name_item.find_last_not_of(' ') + 1);
  if (name.ends_with(kRecordManagerSuffix)) name.remove_suffix(kRecordManagerSuffix.size());
  if (name.empty()) return std::nullopt;
  std::string path(name);
  if (lang::is_utf8(path)) {
    // No byte of a UTF-8 character other than '\' itself has its code.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  turn_cp932_separators(path);
  // Bytes that are no CP932 text either reach the file of exactly those bytes.
  return lang::utf8_of_cp932(path).value_or(path);
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace rlz::files
