/*
 * Carries each message from the exported C function to the dispatcher for the program currently
 * bound. A binding has to exist before the first message arrives. Each message passes through
 * set-up if still needed, dispatch and the end of the event, in that order, with its own
 * activation marks in place throughout.
 */
#include "shell/entry_point.h"

#include <utility>

#include "platform/lang/runtime_messages.h"
#include "shell/dispatch.h"

namespace rlz::shell {
namespace {

procedures::Program* bound_program = nullptr;

void set_up_first_call(procedures::Program& program) {
  program.initialised = true;
  auto& runtime = program.runtime;
  // Bound before any dispatch, since a registration message writes straight into this area.
  program.handle_table.bind(
      runtime.bind_shared_area("HANDLE-TABLE-RLZ630", procedures::HandleTable::kAreaSize));
  program.locator.bind_common_area(runtime.bind_shared_area("SYSTEM-WORK-COMMON-EXT-AREA", 129));
  runtime.bind_shared_area("SYSTEM-WORK-COMMON-EXT2-AREA", 1);
  program.register_files();
}

}  // namespace

std::int32_t handle_message(procedures::Program& program, std::int32_t handle, std::int32_t slot,
                            std::int32_t message, std::int32_t event) {
  // Each call has marks of its own, also one that arrives while another call is running.
  lang::ActivationMarks marks;
  lang::ActivationMarks* const outer_marks = std::exchange(program.event_marks, &marks);

  if (!program.initialised) set_up_first_call(program);
  const std::int32_t result = dispatch(program, handle, slot, message, event);
  program.runtime.end_event();

  // Without this, an outer call would go on with a pointer to marks that die when this call
  // returns.
  program.event_marks = outer_marks;
  return result;
}

// Bindings nest: each remembers the one it displaced, so they must end in the reverse order of
// their creation.
ProgramBinding::ProgramBinding(procedures::Program& program)
    : previous_(std::exchange(bound_program, &program)) {}

ProgramBinding::~ProgramBinding() { bound_program = previous_; }

}  // namespace rlz::shell

extern "C" std::int32_t RLZ630(std::int32_t* handle, std::int32_t* slot, std::int32_t* message,
                               std::int32_t* event) {
  if (rlz::shell::bound_program == nullptr)
    rlz::lang::end_run("RLZ630 called with no program set up");
  return rlz::shell::handle_message(*rlz::shell::bound_program, *handle, *slot, *message, *event);
}
