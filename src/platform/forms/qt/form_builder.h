#pragma once

#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/form_definition.h"
#include "platform/forms/qt/form_window.h"

namespace rlz::forms {

// The family used for a control font that is not installed: a proportional Japanese gothic, so
// the layout keeps its metrics and no Japanese glyph falls back to a Latin font.
inline constexpr const char* kSubstituteFontFamily = "IPAPGothic";

// The font the definition gives the controls, or its substitute when that is not installed.
[[nodiscard]] QFont control_font(const FontSpec& defined);

struct BuiltForm {
  std::unique_ptr<FormWindow> window;
  std::vector<QWidget*> controls;  // in definition order, owned by the window
};

// The window and its controls as the definition draws them, not yet shown. What the controls
// do is the runtime's business.
[[nodiscard]] BuiltForm build_form(const FormDefinition& form, std::function<void()> on_closed);

}  // namespace rlz::forms
