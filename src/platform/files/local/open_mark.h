#pragma once

#include <string>

#include "platform/files/file_status.h"

namespace rlz::files {

// A mark that every process keeps on a master for as long as it has it open: a lock on one byte
// of the file that SQLite never locks itself, held through a descriptor of its own (an open file
// description lock, so SQLite's own locks and descriptors neither release nor meet it). SQLite
// holds no lock on a master in rollback-journal mode between transactions, so without the mark
// nothing would tell a restore that a window has the master open. On a file system without such
// locks there is no mark, and nothing is refused for want of one.
class OpenMark {
 public:
  OpenMark() = default;
  OpenMark(const OpenMark&) = delete;
  OpenMark& operator=(const OpenMark&) = delete;
  ~OpenMark();

  // Marks the file at `path` as open by this process. While a restore holds the file alone,
  // waits a bounded time, then kLocked.
  [[nodiscard]] Outcome share(const std::string& path);
  // Takes the file at `path` for this process alone: kLocked while any other process has it
  // marked, kNotFound when nothing is there.
  [[nodiscard]] Outcome take_alone(const std::string& path);

 private:
  Outcome lock(const std::string& path, bool alone);
  void release();

  int fd_ = -1;
};

}  // namespace rlz::files
