// RLZ630: the tax-rate master maintenance window.

#include <QApplication>
#include <cstdint>
#include <optional>

#include "data/master_location.h"
#include "platform/forms/qt/operator_language.h"
#include "platform/forms/qt/qt_forms_runtime.h"
#include "platform/forms/qt/runtime_message_box.h"
#include "platform/lang/process_hygiene.h"
#include "platform/lang/runtime.h"
#include "procedures/program.h"
#include "shell/entry_point.h"
#include "shell/rlz630_form.h"

int main(int argc, char** argv) {
  // Before anything opens a file or a connection, which could otherwise take a closed standard
  // descriptor's number and receive the messages meant for standard error.
  rlz::lang::secure_standard_descriptors();
  rlz::lang::Runtime runtime;
  runtime.start();
  std::optional<rlz::lang::RuntimeMessage> start_failure;
  std::int32_t status = 0;
  {
    const rlz::lang::ScopedMessageListener listener(
        [&start_failure](const rlz::lang::RuntimeMessage& message) { start_failure = message; });
    status = runtime.initialise(rlz::lang::OptionBlock{});
  }
  if (status != 0) {
    // Standard error and the log have it already; a window started from the menu shows it too.
    if (start_failure) {
      QApplication application(argc, argv);
      rlz::forms::install_operator_language(application, QLocale::system());
      rlz::forms::show_start_failure(*start_failure);
    }
    return status;
  }

  rlz::forms::QtFormsRuntime forms(rlz::shell::rlz630_application(), &RLZ630);
  rlz::procedures::Program program(runtime, forms);
  rlz::shell::ProgramBinding binding(program);
  const int result = forms.start_application(argc, argv, [&runtime, &program] {
    // The window's first open is its master's, for input and output, and where there is none it
    // creates an empty one. Begun here, that runs on the other core while the form is being
    // built; begun before the toolkit has met the display server, it would leave that server
    // one core fewer.
    program.master.zr_f.open_ahead(rlz::files::OpenMode::kInputOutput,
                                   rlz::data::located_master_name(runtime),
                                   rlz::files::IfMissing::kCreate);
  });

  // Closes what the program left open, e.g. when the window was closed by its title bar.
  runtime.stop();
  return result;
}
