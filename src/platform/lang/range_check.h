#pragma once

#include <string_view>

namespace rlz::lang {

// Checks a subscript against the bounds of a table. A violation is reported as a run-time
// message naming the item, the offending offset and the bounds; the caller must then leave the
// table alone.
[[nodiscard]] bool subscript_in_range(std::string_view item, long offset, long lowest,
                                      long highest);

}  // namespace rlz::lang
