#pragma once

#include <string>

#include "platform/files/file_status.h"
#include "platform/files/file_types.h"

namespace rlz::files {

// Creates an empty indexed file (our schema for records of `layout`, WAL journal) at `path`,
// where nothing is yet.
// The file is built and synced under a temporary name and then linked into place, so the name
// never shows a half-made file and a file that appeared there meanwhile is never replaced (the
// answer is then also kOk: the caller looks at whatever is there, as for any existing file).
[[nodiscard]] Outcome create_indexed_file(const std::string& path, const RecordLayout& layout);

}  // namespace rlz::files
