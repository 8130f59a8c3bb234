#include "platform/forms/qt/qt_forms_runtime.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>
#include <utility>

#include "platform/forms/qt/busy_wait.h"
#include "platform/forms/qt/cp932_text.h"
#include "platform/forms/qt/cp932_validator.h"
#include "platform/forms/qt/entry_field.h"
#include "platform/forms/qt/form_builder.h"
#include "platform/forms/qt/operator_language.h"
#include "platform/forms/qt/picture_validator.h"
#include "platform/forms/qt/qt_message_output.h"
#include "platform/forms/qt/runtime_message_box.h"
#include "platform/forms/qt/runtime_message_text.h"

namespace rlz::forms {
namespace {

// Handles are numbers of the runtime's own, unlike slot numbers, so that a program that mixes
// the two up fails at once.
constexpr ControlHandle kFormHandle = 0x1000;
constexpr ControlHandle kHandleStride = 0x10;

ControlHandle handle_of_slot(std::size_t slot) {
  return kFormHandle + static_cast<ControlHandle>(slot) * kHandleStride;
}

EntryField& line_edit(QWidget* field) { return *static_cast<EntryField*>(field); }

QString show_text(QWidget* field, const TextValue& text) {
  // What the program shows is no input of the operator's: it shows as given, neither refused nor
  // cut, and without a beep.
  line_edit(field).show_unfiltered(decode_cp932(text.trimmed()));
  return line_edit(field).text();
}

QString through_picture(const Picture& picture, const NumericValue& value) {
  // Right-aligned, the spaces of suppressed zeros show as nothing and would only be in the
  // operator's way while editing.
  return QString::fromLatin1(picture.edit(value)).trimmed();
}

NumericValue numeric_value(QWidget* field) {
  return read_numeric(line_edit(field).text().toLatin1().toStdString());
}

// A number the operator has typed shows in the picture's form once it is taken, as one the
// program sets does; an empty field stays empty. The text is left alone when it already shows so,
// which keeps a selection that the program has just made.
void show_through_picture(QWidget* field, const Picture& picture) {
  QLineEdit& edit = line_edit(field);
  if (edit.text().isEmpty()) return;
  const QString shown = through_picture(picture, numeric_value(field));
  if (shown != edit.text()) edit.setText(shown);
}

Qt::InputMethodHints numeric_input_hints(const Picture& picture) {
  return (picture.fraction_digits() > 0 ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly) |
         Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText;
}

}  // namespace

QtFormsRuntime::QtFormsRuntime(ApplicationDefinition application, EntryPoint entry_point)
    : application_(std::move(application)), entry_point_(entry_point) {}

QtFormsRuntime::~QtFormsRuntime() = default;

int QtFormsRuntime::start_application(int argc, char** argv,
                                      const std::function<void()>& started) {
  send_qt_messages_without_waiting();
  QApplication application(argc, argv);
  if (started) started();
  install_operator_language(application, QLocale::system());
  const BusyWait busy_wait;
  // Standard error and the log say what the operator reads, in the same words.
  const lang::ScopedMessageWording wording([](const lang::RuntimeMessage& message) {
    return RuntimeMessageText::words(message).toStdString();
  });
  // What the application shows is in the form's font: a control then never lays its text out in
  // another font first, which would load a second font for nothing.
  QApplication::setFont(control_font(application_.form.control_font));
  open_form();
  const int exit_code = run_event_loop();
  discard_form();  // widgets may not outlive the application
  return exit_code;
}

void QtFormsRuntime::open_form() {
  BuiltForm built = build_form(application_.form, [this] { on_form_closed(); });
  form_ = std::move(built.window);
  form_handle_ = handle_of_slot(0);
  for (std::size_t index = 0; index < built.controls.size(); ++index) {
    add_control(application_.form.controls[index], built.controls[index]);
  }

  deliver(form_handle_, 0, kMessageRegister, 0);
  for (std::size_t index = 0; index < controls_.size(); ++index) {
    deliver(controls_[index].handle, static_cast<std::int32_t>(index + 1), kMessageRegister, 0);
  }
  form_->show();
  // A form that opens takes the keyboard, also where no window manager hands it over.
  form_->activateWindow();
  form_open_ = true;
  message_listener_.emplace(
      [this](const lang::RuntimeMessage& message) { show_runtime_message(*form_, message); });
  // What failed before this form began opening is not why it closes.
  lang::forget_open_failure();
  deliver(form_handle_, 0, kMessageFormOpened, 0);
  if (!form_open_) opening_failure_ = lang::standing_open_failure();
  deliver(form_handle_, 0, kMessageFormStart, 0);
}

int QtFormsRuntime::run_event_loop() {
  // The loop ends with the last window, which the form is: a message box over it belongs to it.
  if (form_open_) return QApplication::exec();
  if (!opening_failure_) return kExitCode;
  // Closing while opening is the program's answer to a file it could not open: say why, here,
  // on standard error and in the log, and end as a failure.
  lang::report_runtime_message(*opening_failure_);
  show_opening_failure(form_->windowTitle(), *opening_failure_);
  return opening_failure_->status;
}

QWidget* QtFormsRuntime::control(std::size_t slot) const {
  return slot >= 1 && slot <= controls_.size() ? controls_[slot - 1].widget : nullptr;
}

void QtFormsRuntime::add_control(const ControlDefinition& definition, QWidget* widget) {
  const std::int32_t slot = static_cast<std::int32_t>(controls_.size() + 1);
  const ControlHandle handle = handle_of_slot(controls_.size() + 1);
  Control control{handle, definition.kind, widget, std::nullopt};
  const auto raise = [this, handle, slot](std::int32_t event) {
    return [this, handle, slot, event] { deliver(handle, slot, kMessageControlEvent, event); };
  };

  switch (definition.kind) {
    case ControlKind::kPicField: {
      control.picture = Picture::parse(definition.picture);
      if (!control.picture) {
        lang::end_run("control " + definition.name + " has a picture that cannot be shown: \"" +
                      definition.picture + "\"");
      }
      QLineEdit& field = line_edit(widget);
      field.setValidator(new PictureValidator(*control.picture, field));
      field.setInputMethodHints(numeric_input_hints(*control.picture));
      // Shown through the picture before the program hears of the Return, so that what the
      // program does then (a selection, another value) stays.
      const auto show_taken = [widget, picture = *control.picture] {
        show_through_picture(widget, picture);
      };
      QObject::connect(&field, &QLineEdit::returnPressed, form_.get(), show_taken);
      QObject::connect(&field, &QLineEdit::editingFinished, form_.get(), show_taken);
      QObject::connect(&field, &QLineEdit::returnPressed, form_.get(), raise(kEventPictureReturn));
      break;
    }
    case ControlKind::kEditField: {
      QLineEdit& field = line_edit(widget);
      const std::size_t limit = definition.byte_limit == 0
                                    ? TextValue::kSize
                                    : std::min(definition.byte_limit, TextValue::kSize);
      field.setValidator(new Cp932Validator(limit, field));
      QObject::connect(&field, &QLineEdit::returnPressed, form_.get(), raise(kEventEditReturn));
      break;
    }
    case ControlKind::kPushButton:
      // One event per click: the form's buttons take a double-click as one click.
      QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, form_.get(),
                       raise(kEventClick));
      break;
    case ControlKind::kTextLabel: break;
  }
  controls_.push_back(std::move(control));
}

void QtFormsRuntime::deliver(ControlHandle handle, std::int32_t slot, std::int32_t message,
                             std::int32_t event) {
  // Each message gets a call of its own, even one raised while another call is still running:
  // the arguments live in this frame, and nothing here is shared between calls.
  entry_point_(&handle, &slot, &message, &event);
}

void QtFormsRuntime::on_form_closed() {
  form_open_ = false;
  message_listener_.reset();
}

void QtFormsRuntime::discard_form() {
  message_listener_.reset();
  controls_.clear();
  form_.reset();
}

QtFormsRuntime::Control* QtFormsRuntime::find(ControlHandle handle) {
  for (Control& control : controls_) {
    if (control.handle == handle) return &control;
  }
  return nullptr;
}

QtFormsRuntime::Control* QtFormsRuntime::find_field(ControlHandle handle, ControlKind kind) {
  Control* control = find(handle);
  return control != nullptr && control->kind == kind ? control : nullptr;
}

std::int32_t QtFormsRuntime::edit_set_text(ControlHandle control, const TextValue& text) {
  Control* edit = find_field(control, ControlKind::kEditField);
  if (edit == nullptr) return kFailed;
  edit->shown = show_text(edit->widget, text);
  edit->given = text;
  return kDone;
}

std::int32_t QtFormsRuntime::edit_get_text(ControlHandle control, TextValue& text) {
  const Control* edit = find_field(control, ControlKind::kEditField);
  if (edit == nullptr) return kFailed;
  const QString shown = line_edit(edit->widget).text();
  if (shown == edit->shown) {
    text = edit->given;
    return kDone;
  }
  const std::optional<std::string> encoded = encode_cp932(shown);
  text = TextValue::from(encoded.value_or(std::string()));
  return encoded ? kDone : kFailed;
}

std::int32_t QtFormsRuntime::pic_set_numeric(ControlHandle control, const NumericValue& value) {
  const Control* pic = find_field(control, ControlKind::kPicField);
  if (pic == nullptr) return kFailed;
  line_edit(pic->widget).show_unfiltered(through_picture(*pic->picture, value));
  return kDone;
}

std::int32_t QtFormsRuntime::pic_get_numeric(ControlHandle control, NumericValue& value) {
  const Control* pic = find_field(control, ControlKind::kPicField);
  if (pic == nullptr) return kFailed;
  value = numeric_value(pic->widget);
  return kDone;
}

std::int32_t QtFormsRuntime::pic_set_alphanumeric(ControlHandle control, const TextValue& text) {
  const Control* pic = find_field(control, ControlKind::kPicField);
  if (pic == nullptr) return kFailed;
  show_text(pic->widget, text);
  return kDone;
}

std::int32_t QtFormsRuntime::set_focus(ControlHandle control) {
  QWidget* widget = control == form_handle_ ? form_.get() : nullptr;
  if (const Control* found = find(control)) widget = found->widget;
  if (widget == nullptr) return kFailed;
  widget->setFocus(Qt::OtherFocusReason);
  // As after Tab: typing replaces what the field shows, also a full one.
  if (auto* field = qobject_cast<QLineEdit*>(widget)) field->selectAll();
  return kDone;
}

std::int32_t QtFormsRuntime::close_myself(ControlHandle form) {
  if (form != form_handle_ || !form_) return kFailed;
  form_->close();
  return kDone;
}

}  // namespace rlz::forms
