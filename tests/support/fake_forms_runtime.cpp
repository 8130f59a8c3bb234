/*
 * Stands in for the window in memory, with traffic in two directions. Messages go through
 * deliver() to the entry point, and the program's calls come back through the overrides, which
 * change the addressed slot and then log the call. Both sides name a control by a handle computed
 * from its slot, so handle_of() and slot_of() must stay inverse to each other. open_form() is what
 * tells the program the handles, so it belongs before any click or Return.
 */
#include "support/fake_forms_runtime.h"

#include <gtest/gtest.h>

#include "platform/lang/text_field.h"

namespace rlz::testing {
namespace {

// Handles lie far above the slot numbers and are never 0, so a program that passes a slot where a
// handle belongs fails in slot_of().
constexpr forms::ControlHandle kFirstHandle = 0x5100;
constexpr forms::ControlHandle kHandleStep = 0x10;

}  // namespace

FakeFormsRuntime::FakeFormsRuntime(const forms::ApplicationDefinition& application,
                                   forms::EntryPoint entry_point)
    : entry_point_(entry_point), form_name_(application.form.name) {
  // The form takes slot 0, which moves the first control to slot 1. Its kind is only a filler, as
  // a form is not a field.
  controls_.push_back({application.form.name, forms::ControlKind::kTextLabel, {}, {}});
  for (const auto& control : application.form.controls) {
    controls_.push_back({control.name, control.kind, {}, {}});
  }
}

std::int32_t FakeFormsRuntime::open_form() {
  for (std::size_t slot = 0; slot < controls_.size(); ++slot) {
    deliver(handle_of(slot), static_cast<std::int32_t>(slot), forms::kMessageRegister, 0);
  }
  // The form's own messages carry handle 0 and slot 0. Only this result is kept; those of the
  // registrations and of the start message are dropped.
  const std::int32_t opened = deliver(0, 0, forms::kMessageFormOpened, 0);
  deliver(0, 0, forms::kMessageFormStart, 0);
  return opened;
}

std::int32_t FakeFormsRuntime::deliver(forms::ControlHandle handle, std::int32_t slot,
                                       std::int32_t message, std::int32_t event) {
  // The entry point gets the addresses of this call's own copies, so whatever it writes there does
  // not reach the caller.
  return entry_point_(&handle, &slot, &message, &event);
}

std::int32_t FakeFormsRuntime::press_return(std::size_t slot) {
  const bool picture = controls_.at(slot).kind == forms::ControlKind::kPicField;
  // The slot argument is 0 for events: the handle alone says which control is meant.
  return deliver(handle_of(slot), 0, forms::kMessageControlEvent,
                 picture ? forms::kEventPictureReturn : forms::kEventEditReturn);
}

std::int32_t FakeFormsRuntime::click(std::size_t slot) {
  return deliver(handle_of(slot), 0, forms::kMessageControlEvent, forms::kEventClick);
}

void FakeFormsRuntime::type_number(std::size_t slot, std::int64_t ten_thousandths) {
  // Typing sends no message and logs no call. The program meets the value when it next reads the
  // field.
  controls_.at(slot).number = forms::NumericValue::from_scaled(ten_thousandths);
}

void FakeFormsRuntime::type_text(std::size_t slot, std::string_view cp932_text) {
  controls_.at(slot).text = forms::TextValue::from(cp932_text);
}

std::optional<forms::NumericValue> FakeFormsRuntime::number(std::size_t slot) const {
  // A blank field has no value here, whereas the program's own read gets zero for it, so a test
  // can tell blank from zero.
  return controls_.at(slot).number;
}

std::string FakeFormsRuntime::text(std::size_t slot) const {
  return std::string(controls_.at(slot).text.trimmed());
}

forms::ControlHandle FakeFormsRuntime::handle_of(std::size_t slot) const {
  // Slot 2 gets 0x5100 + 2 * 0x10 = 0x5120.
  return kFirstHandle + static_cast<forms::ControlHandle>(slot) * kHandleStep;
}

std::size_t FakeFormsRuntime::slot_of(forms::ControlHandle handle) const {
  for (std::size_t slot = 0; slot < controls_.size(); ++slot) {
    if (handle_of(slot) == handle) return slot;
  }
  ADD_FAILURE() << "the program used handle " << handle << ", which the window never gave out";
  // The failure is already recorded; slot 0 always exists, so the caller can go on with a valid
  // index.
  return 0;
}

std::int32_t FakeFormsRuntime::log(std::string_view function, forms::ControlHandle handle) {
  // An entry is the function, a space and the control's name. The number returned counts from the
  // last clear_calls(), after which it starts at 1 again.
  calls_.push_back(std::string(function) + " " + controls_[slot_of(handle)].name);
  if (watcher_) watcher_(calls_.back());
  return static_cast<std::int32_t>(calls_.size());
}

std::int32_t FakeFormsRuntime::edit_set_text(forms::ControlHandle control, const forms::TextValue& text) {
  // The value changes before the call is logged, because logging runs the watcher, which must find
  // the window already updated. The other overrides keep this order too.
  controls_[slot_of(control)].text = text;
  return log("EditSetText", control);
}

std::int32_t FakeFormsRuntime::edit_get_text(forms::ControlHandle control, forms::TextValue& text) {
  text = controls_[slot_of(control)].text;
  return log("EditGetText", control);
}

std::int32_t FakeFormsRuntime::pic_set_numeric(forms::ControlHandle control,
                                               const forms::NumericValue& value) {
  controls_[slot_of(control)].number = value;
  return log("PicSetNumeric", control);
}

std::int32_t FakeFormsRuntime::pic_get_numeric(forms::ControlHandle control, forms::NumericValue& value) {
  // An empty picture field reads as zero.
  value = controls_[slot_of(control)].number.value_or(forms::NumericValue());
  return log("PicGetNumeric", control);
}

std::int32_t FakeFormsRuntime::pic_set_alphanumeric(forms::ControlHandle control,
                                                    const forms::TextValue& text) {
  EXPECT_TRUE(lang::is_all_spaces(text.bytes())) << "only spaces are ever shown in a picture field";
  // Showing spaces blanks the field: its number is dropped, and number() then answers empty. The
  // text itself is not stored.
  controls_[slot_of(control)].number.reset();
  return log("PicSetAlphanumeric", control);
}

std::int32_t FakeFormsRuntime::set_focus(forms::ControlHandle control) {
  focus_ = slot_of(control);
  return log("SetFocus", control);
}

std::int32_t FakeFormsRuntime::close_myself(forms::ControlHandle form) {
  EXPECT_EQ(slot_of(form), 0U) << "only the form closes itself";
  // This only sets a flag; messages can still be delivered afterwards.
  closed_ = true;
  return log("CloseMyself", form);
}

}  // namespace rlz::testing
