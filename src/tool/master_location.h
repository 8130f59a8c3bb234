#pragma once

#include <string>

namespace rlz::tool {

// The name of the master as the window finds it: through KKPATH.SET and the data directory.
// All spaces when no path can be formed.
[[nodiscard]] std::string located_master_name();

}  // namespace rlz::tool
