/*
 * Supplies the form definition, synthetic input and fixtures for the form tests. Building a
 * fixture hands the definition and the recording entry point to the runtime; opening the form then
 * records one registration per slot. handle_of() searches those registrations, so it finds a
 * handle only after open_form() and while the recording has not been cleared.
 */
#include "platform/forms_qt/test_form.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

#include "platform/forms_qt/recording_entry_point.h"

namespace rlz::forms::test {

ApplicationDefinition test_application(const std::string& font_family) {
  FormDefinition form;
  form.name = "TESTFORM";
  form.caption = "試験フォーム";
  form.geometry = {10, 12, 320, 200};
  form.background = {192, 192, 192};
  form.control_background = {255, 255, 255};
  form.control_font = {font_family, 12, 400};
  // The position in this list decides the slot: the form takes slot 0, so "G-CODE" is 1 and
  // "LABEL3" is 10. The order must match TestSlot and the length kTestControls.
  form.controls = {
      {"G-CODE", ControlKind::kPicField, "", "9999", {80, 10, 60, 20}, true},
      {"G-NAME", ControlKind::kEditField, "", "", {80, 40, 200, 20}, true},
      {"G-RATE", ControlKind::kPicField, "", "ZZ9.99", {80, 70, 60, 20}, true},
      {"B-OK", ControlKind::kPushButton, "更新", "", {220, 100, 75, 22}, true},
      {"LABEL1", ControlKind::kTextLabel, "税区分", "", {10, 10, 60, 20}, true},
      {"B-HIDDEN", ControlKind::kPushButton, "隠し", "", {220, 150, 75, 22}, false},
      {"G-BELOW", ControlKind::kTextLabel, "99999999", "", {200, 400, 60, 15}, true},
      {"G-SYMBOL", ControlKind::kEditField, "", "", {80, 130, 40, 20}, true, 2},
      {"LABEL2", ControlKind::kTextLabel, "税区分名", "", {10, 40, 60, 20}, true},
      {"LABEL3", ControlKind::kTextLabel, "税率", "", {10, 70, 60, 20}, true},
  };
  return {"TEST.EXE", form};
}

void type_text(QWidget& widget, const QString& text) {
  qsizetype position = 0;
  while (position < text.size()) {
    // A character beyond the BMP takes two UTF-16 units and must travel in one event; "😀" is sent
    // whole and moves the position from 0 to 2.
    const qsizetype width = text[position].isHighSurrogate() ? 2 : 1;
    const QString character = text.mid(position, width);
    for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, character);
      QApplication::sendEvent(&widget, &event);
    }
    position += width;
  }
}

void commit(QWidget& field, const QString& text) {
  field.setFocus(Qt::OtherFocusReason);
  QInputMethodEvent committed;
  committed.setCommitString(text);
  // sendEvent() delivers before it returns, so the event may live on the stack.
  QApplication::sendEvent(&field, &committed);
}

TestForm::TestForm(const std::string& font_family)
    : runtime_(test_application(font_family), &recording_entry_point) {
  clear_recording();
}

TestForm::~TestForm() { clear_recording(); }

ControlHandle TestForm::handle_of(std::size_t slot) const {
  for (const RecordedCall& call : recorded_calls()) {
    if (call.message == kMessageRegister && call.slot == static_cast<std::int32_t>(slot)) return call.handle;
  }
  return 0;
}

// The slot must hold a text or picture field of an opened form, as the result of the cast is
// dereferenced.
QLineEdit& TestForm::line_edit(std::size_t slot) const { return *qobject_cast<QLineEdit*>(runtime_.control(slot)); }

QPushButton& TestForm::button(std::size_t slot) const {
  return *qobject_cast<QPushButton*>(runtime_.control(slot));
}

void OpenTestForm::SetUp() {
  runtime_.open_form();
  // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs on an inactive
  // window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(runtime_.window()));
}

}  // namespace rlz::forms::test
