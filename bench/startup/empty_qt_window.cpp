// An empty window with the maintenance form's frame (place, size, caption, colours, font), built
// and run by the same forms runtime as the program: what starting costs before any control, file
// or procedure. Compared with the program for start-up time and peak memory.
//
//   empty_qt_window [--exit-when-shown] [Qt options]
//
// With --exit-when-shown the window closes as soon as it has first been painted, so the process
// ends at once.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/forms/qt/qt_forms_runtime.h"

namespace {

using rlz::forms::ControlHandle;
using rlz::forms::QtFormsRuntime;

rlz::forms::ApplicationDefinition empty_application() {
  rlz::forms::FormDefinition form;
  form.name = "EMPTY";
  form.caption = "税率マスタ保守";
  form.geometry = {10, 12, 626, 267};
  form.background = {192, 192, 192};
  form.control_background = {255, 255, 255};
  form.control_font = {"ＭＳ Ｐゴシック", 12, 400};
  return {"EMPTY", form};
}

struct Baseline {
  QtFormsRuntime* runtime = nullptr;
  ControlHandle form = 0;
  bool exit_when_shown = false;
};

Baseline& baseline() {
  static Baseline instance;
  return instance;
}

// Closes the form once its first paint is done.
class CloseWhenPainted final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, [] { baseline().runtime->close_myself(baseline().form); });
    }
    return false;
  }
};

std::int32_t entry_point(std::int32_t* handle, std::int32_t* slot, std::int32_t* message, std::int32_t* /*event*/) {
  Baseline& state = baseline();
  if (*message == rlz::forms::kMessageRegister && *slot == 0) state.form = *handle;
  if (*message == rlz::forms::kMessageFormStart && state.exit_when_shown) {
    QWidget* window = state.runtime->window();
    window->installEventFilter(new CloseWhenPainted(window));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QtFormsRuntime runtime(empty_application(), &entry_point);
  baseline().runtime = &runtime;
  baseline().exit_when_shown = std::any_of(argv + 1, argv + argc, [](const char* argument) {
    return std::string_view(argument) == "--exit-when-shown";
  });
  return runtime.start_application(argc, argv);
}
