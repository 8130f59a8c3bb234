/*
 * Supplies a run_list that ignores its invocation and returns 0.
 */
#include "tool/commands.h"
namespace rlz::tool {
int run_list(const Invocation&) { return 0; }
}  // namespace rlz::tool
