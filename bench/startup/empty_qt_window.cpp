// For reference: an empty window with the maintenance form's frame (place, size, caption, colours,
// font), built and run by the same forms runtime as the program: what starting costs before any
// control, text, file or procedure. The program's start-up time and peak memory are shown against
// it beside the bar, which sets them against the form drawn by plain Qt.
//
//   empty_qt_window [--exit-when-shown] [Qt options]
//
// With --exit-when-shown the window closes as soon as it has first been painted, so the process
// ends at once.

#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "close_when_painted.h"
#include "platform/forms/qt/qt_forms_runtime.h"

namespace {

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
  bool exit_when_shown = false;
};

Baseline& baseline() {
  static Baseline instance;
  return instance;
}

std::int32_t entry_point(std::int32_t* /*handle*/, std::int32_t* /*slot*/, std::int32_t* message,
                         std::int32_t* /*event*/) {
  const Baseline& state = baseline();
  if (*message == rlz::forms::kMessageFormStart && state.exit_when_shown) {
    rlz::bench::close_when_painted(*state.runtime->window());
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
