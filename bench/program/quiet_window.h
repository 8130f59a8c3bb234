#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/forms/forms_runtime.h"

namespace rlz::bench {

// A window that only keeps its fields' values, so that a benchmark measures the program and its
// files rather than a window. Handles are slot numbers plus an offset.
class QuietWindow final : public forms::FormsRuntime {
 public:
  static constexpr std::size_t kSlots = 16;

  explicit QuietWindow(forms::EntryPoint entry_point) : entry_point_(entry_point) {}

  // Registers every slot, then delivers "opened" and "start".
  void open_form();
  std::int32_t press_return(std::size_t slot, std::int32_t event);
  std::int32_t click(std::size_t slot);
  void type_number(std::size_t slot, std::int64_t ten_thousandths);

  std::int32_t edit_set_text(forms::ControlHandle control, const forms::TextValue& text) override;
  std::int32_t edit_get_text(forms::ControlHandle control, forms::TextValue& text) override;
  std::int32_t pic_set_numeric(forms::ControlHandle control,
                               const forms::NumericValue& value) override;
  std::int32_t pic_get_numeric(forms::ControlHandle control, forms::NumericValue& value) override;
  std::int32_t pic_set_alphanumeric(forms::ControlHandle control,
                                    const forms::TextValue& text) override;
  std::int32_t set_focus(forms::ControlHandle control) override;
  std::int32_t close_myself(forms::ControlHandle form) override;

 private:
  static constexpr forms::ControlHandle kHandleOffset = 100;
  std::int32_t deliver(std::size_t slot, std::int32_t message, std::int32_t event);
  static std::size_t slot_of(forms::ControlHandle handle) {
    return static_cast<std::size_t>(handle - kHandleOffset) % kSlots;
  }

  forms::EntryPoint entry_point_;
  std::array<forms::NumericValue, kSlots> numbers_{};
  std::array<forms::TextValue, kSlots> texts_{};
};

}  // namespace rlz::bench
