#include "platform/files/file_name.h"

#include <algorithm>

namespace rlz::files {
namespace {

constexpr std::string_view kRecordManagerSuffix = ",BTRV";

}  // namespace

std::optional<std::string> host_path_of(std::string_view name_item) {
  if (name_item.find('\0') != std::string_view::npos) return std::nullopt;
  std::string_view name = name_item.substr(0, name_item.find_last_not_of(' ') + 1);
  if (name.ends_with(kRecordManagerSuffix)) name.remove_suffix(kRecordManagerSuffix.size());
  if (name.empty()) return std::nullopt;
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace rlz::files
