#pragma once

#include <string_view>
#include <vector>

#include "platform/files/change_history.h"

namespace rlz::files {

// The change history of the file `name` on the server, oldest first, read without changing
// anything there; empty where the server has kept none yet.
[[nodiscard]] Outcome read_server_change_history(std::string_view name,
                                                 std::vector<RecordChange>& changes);

}  // namespace rlz::files
