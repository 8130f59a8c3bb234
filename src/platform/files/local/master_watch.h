#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/files/file_status.h"

namespace rlz::files {

// Tells whether the file that a connection has open is still the master under its name, and
// its shared-memory index still the one under the index's name, which every other program that
// opens the master uses. A master copied over, moved over or removed while the connection is
// open, or an index removed, would otherwise take the connection's later changes into a file
// that is no longer the master, or mix its log into a file that it does not belong to.
class MasterWatch {
 public:
  // Notes the master as `connection`, which has read it, sees it now.
  void note(sqlite3* connection, const std::string& path);
  // kOk while the master is the one noted, else kReplaced saying what changed; notes the master
  // as it is now, as far as the change is one of SQLite's own.
  [[nodiscard]] Outcome check(sqlite3* connection, const std::string& path);
  // After a commit of this connection's: notes the master anew where the commit copied the log
  // into it, so that the next check does not take that for another program's change.
  void note_own_commit(sqlite3* connection, const std::string& path);
  [[nodiscard]] bool noted() const { return noted_; }

 private:
  // The index's record of the log's generation and of how much of it is copied into the file:
  // any program's checkpoint changes it, and only a checkpoint writes into the file.
  struct CheckpointMark {
    std::array<std::uint32_t, 2> salts{};
    std::uint32_t backfilled = 0;
    std::uint32_t backfill_attempted = 0;
    bool operator==(const CheckpointMark&) const = default;
    // A checkpoint sets out what it will copy before it writes into the file and says what it
    // copied only after: between the two the file changes under an unchanged mark.
    [[nodiscard]] bool checkpoint_unfinished() const { return backfill_attempted != backfilled; }
  };

  struct Seen {
    // Whether the master has an index beside it, as a master in WAL mode has; one in
    // rollback-journal mode has none, and other programs write into the file itself.
    bool indexed = true;
    dev_t device = 0;
    ino_t inode = 0;
    dev_t index_device = 0;
    ino_t index_inode = 0;
    off_t size = 0;
    std::timespec modified{};
    CheckpointMark checkpoints{};
    // Whether the file's size and time were seen with no checkpoint at work: only then do they
    // go with the mark.
    bool settled = false;
  };

  [[nodiscard]] bool see(sqlite3* connection, const std::string& path, Seen& seen) const;
  [[nodiscard]] static bool see_file(const std::string& path, Seen& seen);
  [[nodiscard]] static CheckpointMark checkpoint_mark(sqlite3* connection);

  Seen seen_;
  // Built once: every event looks under this name.
  std::string index_path_;
  bool noted_ = false;
};

}  // namespace rlz::files
