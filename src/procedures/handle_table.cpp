/*
 * Copies control handles into and out of raw bytes by slot number: with four-byte handles, slot 3
 * occupies bytes 12 to 15. The area must be bound before either access.
 */
#include "procedures/handle_table.h"

#include <cstring>

#include "platform/lang/range_check.h"

namespace rlz::procedures {

forms::ControlHandle HandleTable::get(std::size_t slot) const {
  forms::ControlHandle handle = 0;
  std::memcpy(&handle, area_.data() + slot * sizeof handle, sizeof handle);
  return handle;
}

void HandleTable::set(long slot, forms::ControlHandle handle) {
  if (!lang::subscript_in_range("HANDLE-SLOT", slot, 0, kSlots - 1)) return;
  std::memcpy(area_.data() + static_cast<std::size_t>(slot) * sizeof handle, &handle,
              sizeof handle);
}

}  // namespace rlz::procedures
