#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rlz::tool {

// Writes `data` to the file named on the command line: no name or "-" is standard output. A file
// is written through OutputFile: never over the master at `master_path` (none for a master on
// the server), and whole or not at all. A failure is said to the operator here.
[[nodiscard]] bool write_output(const std::optional<std::string>& name, std::string_view data,
                                const std::optional<std::string>& master_path);

}  // namespace rlz::tool
