#pragma once

#include <string>

#include "platform/files/file_status.h"

namespace rlz::files {

// Opens `path` with `flags` (O_RDONLY for a file, O_RDONLY | O_DIRECTORY for a directory whose
// entries must last) and syncs it to disk.
[[nodiscard]] Outcome sync_path(const std::string& path, int flags);

}  // namespace rlz::files
