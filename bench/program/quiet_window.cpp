/*
 * Stands in for the window on both sides: user actions become messages to the entry point, while
 * the program's calls back read and write two arrays of field values, one for numbers and one for
 * texts. Typing only stores a number, so the program sees it when a later message makes it read
 * the field.
 */
#include "quiet_window.h"

namespace rlz::bench {

void QuietWindow::open_form() {
  for (std::size_t slot = 0; slot < kSlots; ++slot) deliver(slot, forms::kMessageRegister, 0);
  deliver(0, forms::kMessageFormOpened, 0);
  deliver(0, forms::kMessageFormStart, 0);
}

std::int32_t QuietWindow::deliver(std::size_t slot, std::int32_t message, std::int32_t event) {
  // Slot 3 goes out as handle 103, which slot_of() turns back into 3. The entry point receives
  // addresses of locals, valid only during the call.
  std::int32_t handle = kHandleOffset + static_cast<std::int32_t>(slot);
  std::int32_t slot_number = static_cast<std::int32_t>(slot);
  return entry_point_(&handle, &slot_number, &message, &event);
}

std::int32_t QuietWindow::press_return(std::size_t slot, std::int32_t event) {
  return deliver(slot, forms::kMessageControlEvent, event);
}

std::int32_t QuietWindow::click(std::size_t slot) {
  return deliver(slot, forms::kMessageControlEvent, forms::kEventClick);
}

void QuietWindow::type_number(std::size_t slot, std::int64_t ten_thousandths) {
  // The value is scaled by 10,000, so code 42 is passed as 420000.
  numbers_[slot] = forms::NumericValue::from_scaled(ten_thousandths);
}

std::int32_t QuietWindow::edit_set_text(forms::ControlHandle control,
                                        const forms::TextValue& text) {
  texts_[slot_of(control)] = text;
  return 0;
}

std::int32_t QuietWindow::edit_get_text(forms::ControlHandle control, forms::TextValue& text) {
  text = texts_[slot_of(control)];
  return 0;
}

std::int32_t QuietWindow::pic_set_numeric(forms::ControlHandle control,
                                          const forms::NumericValue& value) {
  numbers_[slot_of(control)] = value;
  return 0;
}

std::int32_t QuietWindow::pic_get_numeric(forms::ControlHandle control,
                                          forms::NumericValue& value) {
  value = numbers_[slot_of(control)];
  return 0;
}

std::int32_t QuietWindow::pic_set_alphanumeric(forms::ControlHandle control,
                                               const forms::TextValue&) {
  // The text itself is dropped; the slot's number returns to its default, so a later
  // pic_get_numeric() no longer sees the old one.
  numbers_[slot_of(control)] = forms::NumericValue();
  return 0;
}

std::int32_t QuietWindow::set_focus(forms::ControlHandle) { return 0; }

std::int32_t QuietWindow::close_myself(forms::ControlHandle) { return 0; }

}  // namespace rlz::bench
