#pragma once

#include <QWidget>
#include <string_view>

namespace rlz::forms {

// Shows a run-time message over the form without waiting for the operator: the event that
// raised it, and the event loop, go on while the box is up.
void show_runtime_message(QWidget& form, std::string_view message);

}  // namespace rlz::forms
