#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <cstddef>
#include <string>

#include "platform/forms/form_definition.h"
#include "platform/forms/forms_runtime.h"
#include "platform/forms/qt/qt_forms_runtime.h"

namespace rlz::forms::test {

// A small form with one control of each kind, a hidden button and a label below the window.
enum TestSlot : std::size_t {
  kCodeSlot = 1,    // picture "9999"
  kNameSlot = 2,    // text field
  kRateSlot = 3,    // picture "ZZ9.99"
  kOkSlot = 4,      // button
  kLabelSlot = 5,   // label
  kHiddenSlot = 6,  // button, hidden
  kBelowSlot = 7,   // label below the client area
  kSymbolSlot = 8,  // text field of two bytes, without a caption
  kNameLabelSlot = 9,
  kRateLabelSlot = 10,
};
inline constexpr std::size_t kTestControls = 10;
inline constexpr const char* kTestFontFamily = "ＭＳ Ｐゴシック";

[[nodiscard]] ApplicationDefinition test_application(const std::string& font_family = kTestFontFamily);

// Types `text` one character at a time, as key presses that carry the character (QTest's own
// typing knows only ASCII).
void type_text(QWidget& widget, const QString& text);

// Delivers `text` as an input method commits it, to the field with the focus.
void commit(QWidget& field, const QString& text);

// A runtime for the test form that delivers to the recording entry point.
class TestForm : public ::testing::Test {
 protected:
  explicit TestForm(const std::string& font_family = kTestFontFamily);
  ~TestForm() override;

  // The handle the runtime registered for a slot (0 for none).
  [[nodiscard]] ControlHandle handle_of(std::size_t slot) const;
  [[nodiscard]] QLineEdit& line_edit(std::size_t slot) const;
  [[nodiscard]] QPushButton& button(std::size_t slot) const;

  QtFormsRuntime runtime_;
};

// The test form, opened and active.
class OpenTestForm : public TestForm {
 protected:
  void SetUp() override;
};

}  // namespace rlz::forms::test
