#include "platform/files/local/master_watch.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace rlz::files {
namespace {

// Offsets in the index's first 32 KiB (SQLite's WAL-index format): the salts of the log's
// header, the frames copied into the file, and the frames a checkpoint set out to copy.
constexpr std::size_t kSaltOffset = 32;
constexpr std::size_t kBackfillOffset = 96;
constexpr std::size_t kBackfillAttemptedOffset = 128;
constexpr int kIndexRegionSize = 32768;

// A checkpoint copies a few pages of a master: the looks at the file wait that long for one.
constexpr int kSettleAttempts = 20;
constexpr auto kSettlePause = std::chrono::milliseconds(1);

std::uint32_t word_at(const volatile unsigned char* region, std::size_t offset) {
  unsigned char bytes[4];
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = region[offset + i];
  std::uint32_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

bool same_time(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool MasterWatch::see_file(const std::string& path, Seen& seen) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  seen.device = info.st_dev;
  seen.inode = info.st_ino;
  seen.size = info.st_size;
  seen.modified = info.st_mtim;
  return true;
}

MasterWatch::CheckpointMark MasterWatch::checkpoint_mark(sqlite3* connection) {
  // The index as this connection has it mapped; it is never mapped anew here.
  sqlite3_file* file = nullptr;
  volatile void* region = nullptr;
  if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr || file->pMethods->iVersion < 2 ||
      file->pMethods->xShmMap(file, 0, kIndexRegionSize, 0, &region) != SQLITE_OK ||
      region == nullptr) {
    return {};
  }
  const auto* bytes = static_cast<const volatile unsigned char*>(region);
  return {{word_at(bytes, kSaltOffset), word_at(bytes, kSaltOffset + 4)},
          word_at(bytes, kBackfillOffset),
          word_at(bytes, kBackfillAttemptedOffset)};
}

bool MasterWatch::see(sqlite3* connection, const std::string& path, Seen& seen) const {
  struct stat info {};
  if (::stat(index_path_.c_str(), &info) != 0) {
    seen.indexed = false;
    return errno == ENOENT && see_file(path, seen);
  }
  seen.index_device = info.st_dev;
  seen.index_inode = info.st_ino;
  // The file's size and time go with the mark only when no checkpoint set out or finished a
  // copy while the file was looked at: the mark is read before and after. A checkpoint sets out
  // its copy in the mark before it writes into the file, and says it is done only after.
  for (int attempt = 0; attempt < kSettleAttempts; ++attempt) {
    const CheckpointMark before = checkpoint_mark(connection);
    if (!see_file(path, seen)) return false;
    seen.checkpoints = checkpoint_mark(connection);
    seen.settled = seen.checkpoints == before && !before.checkpoint_unfinished();
    if (seen.settled) return true;
    std::this_thread::sleep_for(kSettlePause);
  }
  return true;
}

void MasterWatch::note(sqlite3* connection, const std::string& path) {
  // A master not seen whole here is taken as replaced at the first check. SQLite compares the
  // name's file with the one it has open once, here; every later look compares the name's
  // file with the one seen here, which costs no second look at the name.
  index_path_ = path + "-shm";
  seen_ = {};
  int moved = 0;
  const bool same_file =
      see(connection, path, seen_) &&
      sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
      moved == 0;
  if (!same_file) seen_ = {};
  noted_ = true;
}

Outcome MasterWatch::check(sqlite3* connection, const std::string& path) {
  const Outcome replaced = {FileStatus::kReplaced,
                            "the master was replaced, moved or removed behind the window; nothing "
                            "was read or written: close the window and start it again",
                            lang::FailureCause::kMasterReplaced};
  Seen now;
  if (!see(connection, path, now) || now.device != seen_.device || now.inode != seen_.inode) {
    return replaced;
  }
  // A master that goes over to WAL mode gains an index; one in WAL mode never loses it.
  if (seen_.indexed && (!now.indexed || now.index_device != seen_.index_device ||
                        now.index_inode != seen_.index_inode)) {
    return replaced;
  }
  const bool file_changed = now.size != seen_.size || !same_time(now.modified, seen_.modified);
  if (seen_.indexed && seen_.settled && now.settled && file_changed &&
      now.checkpoints == seen_.checkpoints) {
    return replaced;
  }
  // A look taken while a checkpoint was at work tells nothing of the file: the last settled one
  // stays the measure.
  if (now.settled || !seen_.settled) seen_ = now;
  return {};
}

void MasterWatch::note_own_commit(sqlite3* connection, const std::string& path) {
  // Only a checkpoint writes into a master in WAL mode, and each one changes the mark: where the
  // mark is as noted, the file is as noted too, and its name needs no new look.
  if (seen_.indexed && seen_.settled && checkpoint_mark(connection) == seen_.checkpoints) return;
  static_cast<void>(check(connection, path));
}

}  // namespace rlz::files
