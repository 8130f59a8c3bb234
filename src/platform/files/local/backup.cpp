#include "platform/files/local/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files/file_name.h"
#include "platform/files/file_sync.h"
#include "platform/files/local/group_sharing.h"
#include "platform/files/local/open_mark.h"
#include "platform/files/local/reading_connection.h"
#include "platform/files/local/sqlite_connection.h"
#include "platform/files/local/sqlite_errors.h"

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
  Outcome outcome = share_with_directory_group(target);
  if (!outcome.ok()) ::unlink(target.c_str());
  return outcome;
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
  Outcome outcome = open_for_reading(source, 0, from);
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

// What SQLite would read into a master beside it: a hot rollback journal, a log, and the index
// of the log. They belong to the file they lie beside and go where it goes.
constexpr std::array<std::string_view, 4> kFileAndCompanions = {"", "-journal", "-wal", "-shm"};

Outcome move(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return system_failure(FileStatus::kIoError, errno);
  return {};
}

// Moves the file at `path` and its companions to `aside` together: all of them or, after a
// failure, none.
Outcome move_with_companions(const std::string& path, const std::string& aside) {
  std::vector<std::string_view> moved;
  for (const std::string_view suffix : kFileAndCompanions) {
    const std::string from = path + std::string(suffix);
    if (!exists(from)) continue;
    Outcome outcome = move(from, aside + std::string(suffix));
    if (!outcome.ok()) {
      for (auto back = moved.rbegin(); back != moved.rend(); ++back) {
        (void)move(aside + std::string(*back), path + std::string(*back));
      }
      return outcome;
    }
    moved.push_back(suffix);
  }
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
  // Held until the backup is in place: a window that opens the master meanwhile waits for it.
  OpenMark alone;
  const Outcome taken = alone.take_alone(path);
  if (taken.status == FileStatus::kLocked || in_use(path)) {
    return {FileStatus::kLocked, "the file is open in another process"};
  }
  if (!taken.ok() && taken.status != FileStatus::kNotFound) return taken;
  for (const std::string_view suffix : kFileAndCompanions) {
    if (exists(aside + std::string(suffix))) {
      return {FileStatus::kIoError, aside + std::string(suffix) + " already exists"};
    }
  }
  const std::string draft = path + ".restoring" + std::to_string(::getpid());
  ::unlink(draft.c_str());  // a leftover of an earlier attempt of a process with our id
  Outcome outcome = back_up_indexed_file(backup, draft);
  if (!outcome.ok()) return outcome;
  outcome = move_with_companions(path, aside);
  if (outcome.ok() && ::rename(draft.c_str(), path.c_str()) != 0) {
    outcome = system_failure(FileStatus::kIoError, errno);
    (void)move_with_companions(aside, path);
  }
  if (!outcome.ok()) {
    ::unlink(draft.c_str());
    return outcome;
  }
  return sync_path(directory_of(path), O_RDONLY | O_DIRECTORY);
}

}  // namespace rlz::files
