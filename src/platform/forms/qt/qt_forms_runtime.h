#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/forms/form_definition.h"
#include "platform/forms/forms_runtime.h"
#include "platform/forms/qt/form_window.h"
#include "platform/forms/qt/picture.h"
#include "platform/lang/runtime_messages.h"

namespace rlz::forms {

// Runs any form given as data in a Qt Widgets window and delivers its messages to the entry
// point, one call per message, on the GUI thread.
class QtFormsRuntime final : public FormsRuntime {
 public:
  // What a value function answers: done, or no control of the kind it needs for that handle
  // (or, for edit_get_text, a field that holds text no text value can).
  static constexpr std::int32_t kDone = 0;
  static constexpr std::int32_t kFailed = -1;
  // The application's result when its form has closed; when it closed while opening because a
  // file could not be opened, that open's file status (35, 37, 39, ...) instead.
  static constexpr int kExitCode = 0;

  QtFormsRuntime(ApplicationDefinition application, EntryPoint entry_point);
  ~QtFormsRuntime() override;
  QtFormsRuntime(const QtFormsRuntime&) = delete;
  QtFormsRuntime& operator=(const QtFormsRuntime&) = delete;

  // Creates the application from what main received, runs `started`, then opens the form and
  // runs until it closes; answers the exit code. `started` may begin work that goes on beside
  // the form's building.
  int start_application(int argc, char** argv, const std::function<void()>& started = {});

  // Builds the window (a QApplication must exist), registers the form as slot 0 and every
  // control as slots 1..N with the entry point, shows the form and delivers "opened", then
  // "start". Called once.
  void open_form();

  // Runs the event loop until the form closes and answers the exit code; at once when the form
  // has already closed while it was opening, after a box has said why when a file could not be
  // opened.
  int run_event_loop();

  [[nodiscard]] QWidget* window() const { return form_.get(); }
  // The control of a slot (1..N), or nullptr.
  [[nodiscard]] QWidget* control(std::size_t slot) const;

  std::int32_t edit_set_text(ControlHandle control, const TextValue& text) override;
  std::int32_t edit_get_text(ControlHandle control, TextValue& text) override;
  std::int32_t pic_set_numeric(ControlHandle control, const NumericValue& value) override;
  std::int32_t pic_get_numeric(ControlHandle control, NumericValue& value) override;
  std::int32_t pic_set_alphanumeric(ControlHandle control, const TextValue& text) override;
  std::int32_t set_focus(ControlHandle control) override;
  std::int32_t close_myself(ControlHandle form) override;

 private:
  struct Control {
    ControlHandle handle;
    ControlKind kind;
    QWidget* widget;
    std::optional<Picture> picture;  // a picture field's
    // A text field's value as the program last gave it and the text that showed it: given back
    // as it was while the field shows that text, so that bytes without a character of their own,
    // or a second code of a character, survive when the operator leaves the field alone.
    TextValue given{};
    QString shown{};
  };

  void add_control(const ControlDefinition& definition, QWidget* widget);
  void deliver(ControlHandle handle, std::int32_t slot, std::int32_t message, std::int32_t event);
  void on_form_closed();
  void discard_form();
  [[nodiscard]] Control* find(ControlHandle handle);
  [[nodiscard]] Control* find_field(ControlHandle handle, ControlKind kind);

  ApplicationDefinition application_;
  EntryPoint entry_point_;
  std::unique_ptr<FormWindow> form_;
  ControlHandle form_handle_ = 0;
  std::vector<Control> controls_;  // slot n at index n - 1
  bool form_open_ = false;
  std::optional<lang::RuntimeMessage> opening_failure_;
  // Declared last so that it goes first: messages stop reaching the window before it is gone.
  std::optional<lang::ScopedMessageListener> message_listener_;
};

}  // namespace rlz::forms
