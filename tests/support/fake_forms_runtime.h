#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/forms/form_definition.h"
#include "platform/forms/forms_runtime.h"

namespace rlz::testing {

// An in-memory window built from a form definition: it keeps each control's value as a real
// window would (a picture field a number or blank, a text field its text), the focus, whether the
// form is closed, and a log of the program's calls. It delivers messages to the entry point in
// the order a real forms runtime does. Each call answers its place in the log (1, 2, ...), so a
// test can tell which call's result the program passed on.
class FakeFormsRuntime final : public forms::FormsRuntime {
 public:
  FakeFormsRuntime(const forms::ApplicationDefinition& application, forms::EntryPoint entry_point);

  // 1024 for the form and every control, then 1036 and 1038; answers the 1036 result.
  std::int32_t open_form();
  std::int32_t deliver(forms::ControlHandle handle, std::int32_t slot, std::int32_t message,
                       std::int32_t event);
  // Return in a field (event 7 or 27 by its kind) and a button click (event 1).
  std::int32_t press_return(std::size_t slot);
  std::int32_t click(std::size_t slot);

  // What the operator types.
  void type_number(std::size_t slot, std::int64_t ten_thousandths);
  void type_text(std::size_t slot, std::string_view cp932_text);

  // What the window shows.
  [[nodiscard]] std::optional<forms::NumericValue> number(std::size_t slot) const;
  [[nodiscard]] std::string text(std::size_t slot) const;  // without the padding
  [[nodiscard]] std::size_t focus() const { return focus_; }
  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] forms::ControlHandle handle_of(std::size_t slot) const;
  [[nodiscard]] const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  // Called with each call as it is logged, after the window has done what it asks: for what the
  // program holds at the moment of one call.
  void watch_calls(std::function<void(const std::string& call)> watcher) {
    watcher_ = std::move(watcher);
  }

  std::int32_t edit_set_text(forms::ControlHandle control, const forms::TextValue& text) override;
  std::int32_t edit_get_text(forms::ControlHandle control, forms::TextValue& text) override;
  std::int32_t pic_set_numeric(forms::ControlHandle control, const forms::NumericValue& value) override;
  std::int32_t pic_get_numeric(forms::ControlHandle control, forms::NumericValue& value) override;
  std::int32_t pic_set_alphanumeric(forms::ControlHandle control, const forms::TextValue& text) override;
  std::int32_t set_focus(forms::ControlHandle control) override;
  std::int32_t close_myself(forms::ControlHandle form) override;

 private:
  struct Control {
    std::string name;
    forms::ControlKind kind;
    std::optional<forms::NumericValue> number;
    forms::TextValue text;
  };

  // The slot of a handle; a handle the window never gave out fails the test.
  std::size_t slot_of(forms::ControlHandle handle) const;
  std::int32_t log(std::string_view function, forms::ControlHandle handle);

  forms::EntryPoint entry_point_;
  std::string form_name_;
  std::vector<Control> controls_;  // index = slot; slot 0 is the form
  std::size_t focus_ = 0;
  bool closed_ = false;
  std::vector<std::string> calls_;
  std::function<void(const std::string& call)> watcher_;
};

}  // namespace rlz::testing
