/*
 * Stands in for a program's entry point: a call is recorded, then handed to the reaction a test
 * has set, with all state in one function-local static that lasts until it is cleared.
 */
#include "platform/forms_qt/recording_entry_point.h"

#include <utility>

namespace rlz::forms::test {
namespace {

struct Recording {
  std::vector<RecordedCall> calls;
  std::function<void(const RecordedCall&)> reaction;
  int running = 0;
};

Recording& recording() {
  static Recording instance;
  return instance;
}

}  // namespace

const std::vector<RecordedCall>& recorded_calls() { return recording().calls; }

void react_with(std::function<void(const RecordedCall&)> reaction) { recording().reaction = std::move(reaction); }

void clear_recording() { recording() = Recording{}; }

std::int32_t recording_entry_point(std::int32_t* handle, std::int32_t* slot, std::int32_t* message,
                                   std::int32_t* event) {
  Recording& state = recording();
  // A local copy, because the reaction may lead to a nested call whose push_back moves the
  // vector's storage. The outermost call gets depth 0, one made from its reaction 1.
  const RecordedCall call{*handle, *slot, *message, *event, state.running};
  state.calls.push_back(call);
  ++state.running;
  if (state.reaction) state.reaction(call);
  --state.running;
  return 0;
}

}  // namespace rlz::forms::test
