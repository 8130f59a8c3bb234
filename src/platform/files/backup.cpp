#include "platform/files/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/files/file_name.h"
#include "platform/files/file_sync.h"
#include "platform/files/sqlite_connection.h"
#include "platform/files/sqlite_errors.h"

namespace rlz::files {
namespace {

// How long the copy waits for a writer that holds the file past the usual moment.
constexpr auto kLockBound = std::chrono::milliseconds(1500);
constexpr auto kRetryPause = std::chrono::milliseconds(20);

// Every connection to a file in WAL mode holds a shared lock on this byte of the "-shm" file
// for as long as it is open; SQLite's unix VFS places it after the eight WAL locks.
constexpr off_t kShmInUseByte = 128;

bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// Claims the name, so that a file that appears there meanwhile is not overwritten either.
Outcome claim(const std::string& target) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return system_failure(FileStatus::kIoError, errno);
  ::close(fd);
  return {};
}

Outcome copy_pages(sqlite3* source, sqlite3* target) {
  sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
  if (backup == nullptr) return sqlite_failure(target, sqlite3_errcode(target));
  const auto deadline = std::chrono::steady_clock::now() + kLockBound;
  int result = SQLITE_OK;
  while ((result = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || result == SQLITE_LOCKED) {
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(kRetryPause);
  }
  const int finished = sqlite3_backup_finish(backup);
  if (result != SQLITE_DONE) return sqlite_failure(target, result == SQLITE_OK ? finished : result);
  if (finished != SQLITE_OK) return sqlite_failure(target, finished);
  // The copy is a master like any other: its log mode is a property of the file.
  const int mode = sqlite3_exec(target, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  return mode == SQLITE_OK ? Outcome{} : sqlite_failure(target, mode);
}

Outcome copy_into_claimed(const std::string& source, const std::string& target) {
  Connection from;
  Outcome outcome = open_connection(source, SQLITE_OPEN_READONLY, from);
  if (!outcome.ok()) return outcome;
  Connection to;
  outcome = open_connection(target, SQLITE_OPEN_READWRITE, to);
  if (outcome.ok()) outcome = copy_pages(from.get(), to.get());
  to.reset();
  if (outcome.ok()) outcome = sync_path(target, O_RDONLY);
  return outcome;
}

// Whether a process other than this one has the file open.
bool in_use(const std::string& path) {
  const int fd = ::open((path + "-shm").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // no connection has it open
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kShmInUseByte;
  probe.l_len = 1;
  const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

Outcome move(const std::string& from, const std::string& to) {
  if (!exists(from)) return {};
  if (::rename(from.c_str(), to.c_str()) != 0) return system_failure(FileStatus::kIoError, errno);
  return {};
}

}  // namespace

Outcome back_up_indexed_file(const std::string& source, const std::string& target) {
  Outcome outcome = claim(target);
  if (!outcome.ok()) return outcome;
  outcome = copy_into_claimed(source, target);
  if (outcome.ok()) outcome = sync_path(directory_of(target), O_RDONLY | O_DIRECTORY);
  if (!outcome.ok()) {
    ::unlink(target.c_str());
    ::unlink((target + "-wal").c_str());
    ::unlink((target + "-shm").c_str());
  }
  return outcome;
}

Outcome restore_indexed_file(const std::string& backup, const std::string& path,
                             const std::string& aside) {
  if (in_use(path)) return {FileStatus::kLocked, "the file is open in another process"};
  if (exists(aside) || exists(aside + "-wal")) {
    return {FileStatus::kIoError, aside + " already exists"};
  }
  const std::string draft = path + ".restoring" + std::to_string(::getpid());
  ::unlink(draft.c_str());  // a leftover of an earlier attempt of a process with our id
  Outcome outcome = back_up_indexed_file(backup, draft);
  if (!outcome.ok()) return outcome;
  // The log may hold the last changes of the replaced file: it goes aside with it.
  outcome = move(path, aside);
  if (outcome.ok()) {
    outcome = move(path + "-wal", aside + "-wal");
    if (!outcome.ok()) (void)move(aside, path);  // the file goes nowhere without its log
  }
  if (outcome.ok()) {
    ::unlink((path + "-shm").c_str());
    if (::rename(draft.c_str(), path.c_str()) != 0) {
      outcome = system_failure(FileStatus::kIoError, errno);
    }
  }
  if (!outcome.ok()) {
    ::unlink(draft.c_str());
    return outcome;
  }
  return sync_path(directory_of(path), O_RDONLY | O_DIRECTORY);
}

}  // namespace rlz::files
