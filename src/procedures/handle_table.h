#pragma once

#include <cstddef>
#include <span>

#include "platform/forms/forms_runtime.h"

namespace rlz::procedures {

// HANDLE-TABLE-RLZ630: sixteen 32-bit control handles in a named shared area; slot 0 is the form,
// slots 1 to 15 its controls.
class HandleTable {
 public:
  static constexpr std::size_t kSlots = 16;
  static constexpr std::size_t kAreaSize = kSlots * sizeof(forms::ControlHandle);

  void bind(std::span<char> area) { area_ = area; }

  [[nodiscard]] forms::ControlHandle get(std::size_t slot) const;
  // Stores a handle; a slot outside the table is reported as a range error and stores nothing.
  void set(long slot, forms::ControlHandle handle);

 private:
  std::span<char> area_;
};

}  // namespace rlz::procedures
