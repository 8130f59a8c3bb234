#pragma once

#include <string>
#include <vector>

#include "platform/files/change_history.h"
#include "platform/files/file_types.h"

namespace rlz::files {

// The change history kept beside the records of the local file at `path`, oldest first, read
// without changing the file; empty where the file has none yet.
[[nodiscard]] Outcome read_local_change_history(const std::string& path, const RecordLayout& layout,
                                                std::vector<RecordChange>& changes);

}  // namespace rlz::files
