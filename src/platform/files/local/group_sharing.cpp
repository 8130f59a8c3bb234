/*
 * Widens a file's mode to group read and write when its directory is setgid and group-writable,
 * and leaves it alone otherwise.
 */
#include "platform/files/local/group_sharing.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/files/file_name.h"

namespace rlz::files {

Outcome share_with_directory_group(const std::string& path) {
  struct stat directory {};
  if (::stat(directory_of(path).c_str(), &directory) != 0) return {};
  if ((directory.st_mode & S_ISGID) == 0 || (directory.st_mode & S_IWGRP) == 0) return {};
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return system_failure(FileStatus::kIoError, errno);
  // Bits are only added: 0644 becomes 0664, while 0660 already has both and needs no chmod.
  const mode_t shared = (file.st_mode & 07777) | S_IRGRP | S_IWGRP;
  if (shared == (file.st_mode & 07777)) return {};
  if (::chmod(path.c_str(), shared) != 0) return system_failure(FileStatus::kIoError, errno);
  return {};
}

}  // namespace rlz::files
