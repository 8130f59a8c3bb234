/*
 * Opens a path just long enough to fsync it; a failure of either step becomes kIoError with the
 * system's text.
 */
#include "platform/files/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace rlz::files {

Outcome sync_path(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return system_failure(FileStatus::kIoError, errno);
  const bool synced = ::fsync(fd) == 0;
  // Taken before close(), which may set errno itself.
  const int error_number = errno;
  ::close(fd);
  return synced ? Outcome{} : system_failure(FileStatus::kIoError, error_number);
}

}  // namespace rlz::files
