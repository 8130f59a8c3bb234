/*
 * Tests an offset against inclusive bounds; a violation is reported and answered with false, not
 * thrown or fatal, so the caller decides how to go on.
 */
#include "platform/lang/range_check.h"

#include <string>

#include "platform/lang/runtime_messages.h"

namespace rlz::lang {

bool subscript_in_range(std::string_view item, long offset, long lowest, long highest) {
  if (offset >= lowest && offset <= highest) return true;
  report_runtime_message("subscript out of range: " + std::string(item) + " offset " +
                         std::to_string(offset) + ", bounds " + std::to_string(lowest) + " to " +
                         std::to_string(highest));
  return false;
}

}  // namespace rlz::lang
