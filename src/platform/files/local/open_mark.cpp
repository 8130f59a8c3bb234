#include "platform/files/local/open_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace rlz::files {
namespace {

// SQLite's unix VFS locks the bytes from 0x40000000 to 0x400001FF of a database; the mark lies
// just after them, where no page is read or written either.
constexpr off_t kMarkByte = 0x40000200;

// A restore holds a master alone for the moments of a few renames.
constexpr auto kShareBound = std::chrono::milliseconds(1500);
constexpr auto kRetryPause = std::chrono::milliseconds(10);

const Outcome kOpenElsewhere = {FileStatus::kLocked, "the file is open in another process"};

bool same_file(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

OpenMark::~OpenMark() { release(); }

void OpenMark::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Outcome OpenMark::share(const std::string& path) { return lock(path, false); }

Outcome OpenMark::take_alone(const std::string& path) { return lock(path, true); }

Outcome OpenMark::lock(const std::string& path, bool alone) {
  release();
  const auto deadline = std::chrono::steady_clock::now() + kShareBound;
  for (;;) {
    // O_NONBLOCK: a FIFO under the name must not hang the open.
    fd_ = ::open(path.c_str(), (alone ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return open_failure(errno);
    struct flock mark {};
    mark.l_type = alone ? F_WRLCK : F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = kMarkByte;
    mark.l_len = 1;
    if (::fcntl(fd_, F_OFD_SETLK, &mark) == 0) {
      // The file may have been moved away from its name while the lock was waited for.
      if (same_file(fd_, path)) return {};
    } else if (errno != EAGAIN && errno != EACCES) {
      // A file system without such locks (some network or user-space ones): no program can
      // mark the master there, and the master is used as it was before there was a mark.
      release();
      return {};
    } else if (alone) {
      release();
      return kOpenElsewhere;
    }
    release();
    if (std::chrono::steady_clock::now() > deadline) return kOpenElsewhere;
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace rlz::files
