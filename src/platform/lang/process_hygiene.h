#pragma once

#include <string_view>

namespace rlz::lang {

// Makes the process safe to report from, first thing in main: descriptors 0, 1 and 2 are open (on
// /dev/null where they were closed), so that no file or connection opened later takes their
// place and receives what is meant for standard error; and a write into a pipe that nobody reads
// any more fails instead of ending the process.
void secure_standard_descriptors();

// Writes `text` as far as the descriptor takes it at once: never waits for a reader, never raises
// a signal. Answers whether all of it went.
bool write_without_waiting(int descriptor, std::string_view text);

}  // namespace rlz::lang
