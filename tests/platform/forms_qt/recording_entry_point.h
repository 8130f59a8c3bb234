#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace rlz::forms::test {

// One call of the entry point; `depth` counts the calls that were still running when it began.
struct RecordedCall {
  std::int32_t handle = 0;
  std::int32_t slot = 0;
  std::int32_t message = 0;
  std::int32_t event = 0;
  int depth = 0;

  friend bool operator==(const RecordedCall&, const RecordedCall&) = default;
};

// Every call of the entry point, in the order the calls began.
[[nodiscard]] const std::vector<RecordedCall>& recorded_calls();

// What the program does inside each call, as its procedures would (set values, close the form).
void react_with(std::function<void(const RecordedCall&)> reaction);

// Forgets the calls and the reaction.
void clear_recording();

std::int32_t recording_entry_point(std::int32_t* handle, std::int32_t* slot, std::int32_t* message,
                                   std::int32_t* event);

}  // namespace rlz::forms::test
