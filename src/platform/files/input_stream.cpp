#include "platform/files/input_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rlz::files {

Outcome open_input_stream(const std::string& path, std::FILE*& stream) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return open_failure(errno);
  struct stat info {};
  int error_number = 0;
  if (::fstat(fd, &info) != 0) {
    error_number = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error_number = EISDIR;
  } else if ((stream = ::fdopen(fd, "rb")) == nullptr) {
    error_number = errno;
  }
  if (error_number == 0) return {};
  ::close(fd);
  return system_failure(error_number == EISDIR ? FileStatus::kNoPermission : FileStatus::kIoError,
                        error_number);
}

Outcome close_input_stream(std::FILE*& stream) {
  const bool closed = std::fclose(stream) == 0;
  stream = nullptr;
  return closed ? Outcome{} : system_failure(FileStatus::kIoError, errno);
}

}  // namespace rlz::files
