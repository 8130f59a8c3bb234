#pragma once

namespace rlz::tool {

// Set up first thing in main, before any file is opened:
// - a closed standard descriptor is taken by /dev/null (the output ones read-only), so that what
//   the tool writes to a closed standard output fails, as it would have, instead of landing in a
//   file the tool opens later under the same number, the master above all;
// - a file that outgrows the size limit is a failed write that the tool reports, not a signal
//   that ends it without a word;
// - running out of memory ends the process at once with a message and status 4, without
//   unwinding: nothing that was not committed is committed on the way out.
void guard_process();

// Flushes standard output; false, after saying so, when anything written to it was lost.
[[nodiscard]] bool standard_output_written();

}  // namespace rlz::tool
