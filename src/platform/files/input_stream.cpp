#include "platform/files/input_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_name.h"
#include "platform/files/file_status.h"

namespace rlz::files {

namespace {

// Only a regular file is read. Opening without blocking keeps a pipe under the name from
// holding the open until a writer comes; a pipe or a device is then refused like a directory,
// since its reads might never end.
Outcome open_stream(const std::string& path, std::FILE*& stream) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return open_failure(errno);
  struct stat info {};
  Outcome outcome;
  if (::fstat(fd, &info) != 0) {
    outcome = system_failure(FileStatus::kIoError, errno);
  } else if (!S_ISREG(info.st_mode)) {
    outcome = {FileStatus::kNoPermission, "not a regular file"};
  } else if ((stream = ::fdopen(fd, "rb")) == nullptr) {
    outcome = system_failure(FileStatus::kIoError, errno);
  }
  if (!outcome.ok()) ::close(fd);
  return outcome;
}

}  // namespace

InputStream::~InputStream() {
  if (stream_ != nullptr) std::fclose(stream_);
}

Condition InputStream::open(OpenMode mode, std::string_view name_item, StatusItem status,
                            OnFailure on_failure) {
  if (stream_ != nullptr) {
    return complete(status, {FileStatus::kAlreadyOpen, "already open"}, on_failure, "OPEN", path_);
  }
  const auto path = host_path_of(name_item);
  if (!path) {
    return complete(status, {FileStatus::kBadName, "no usable file name"}, on_failure, "OPEN",
                    name_item);
  }
  Outcome outcome;
  if (mode != OpenMode::kInput) {
    outcome = {FileStatus::kNoPermission,
               "a " + std::string(organisation_) + " file is opened for input only"};
  } else {
    outcome = open_stream(*path, stream_);
  }
  if (outcome.ok()) path_ = *path;
  return complete(status, outcome, on_failure, "OPEN", *path);
}

Condition InputStream::close(StatusItem status, OnFailure on_failure) {
  if (stream_ == nullptr) {
    return complete(status, {FileStatus::kNotOpen, "not open"}, on_failure, "CLOSE", {});
  }
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  return complete(status, closed ? Outcome{} : system_failure(FileStatus::kIoError, errno),
                  on_failure, "CLOSE", path_);
}

}  // namespace rlz::files
