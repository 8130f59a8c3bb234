#pragma once

#include <string>

#include "platform/lang/runtime.h"

namespace rlz::data {

// The name of the master as the window finds it: through KKPATH.SET, the data directory and
// the record manager that `runtime`'s settings select. All spaces when no path can be formed.
[[nodiscard]] std::string located_master_name(lang::Runtime& runtime);

}  // namespace rlz::data
