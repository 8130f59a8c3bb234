#pragma once

#include <string>

#include "platform/files/file_status.h"

namespace rlz::files {

// Copies the indexed file at `source` to a new file `target`: one consistent state of it, taken
// while other processes go on reading and writing it. A `target` that exists is never touched;
// a copy that fails part-way (a full disk, say) is removed.
[[nodiscard]] Outcome back_up_indexed_file(const std::string& source, const std::string& target);

// Puts a copy of `backup` in place of the indexed file at `path`, which is kept under `aside`
// together with every companion SQLite would read into it (its rollback journal, its log and
// the log's index), so none of them is played into the copy. Refused with kLocked while another
// process has the file at `path` open, whatever its journal mode, and with kIoError when
// something already lies at `aside` or beside it.
[[nodiscard]] Outcome restore_indexed_file(const std::string& backup, const std::string& path,
                                           const std::string& aside);

}  // namespace rlz::files
