#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rlz::tool {

// Data files named on the command line: no name or "-" is standard input or output. A failure is
// said to the operator here.

[[nodiscard]] std::optional<std::string> read_input(const std::optional<std::string>& name);
// A file is written through OutputFile: never over the master at `master_path` (none for a master
// on the server), and whole or not at all.
[[nodiscard]] bool write_output(const std::optional<std::string>& name, std::string_view data,
                                const std::optional<std::string>& master_path);

}  // namespace rlz::tool
