#include "tool/commands.h"
namespace rlz::tool {
int run_check(const Invocation&) { return 0; }
int run_backup(const Invocation&) { return 0; }
int run_restore(const Invocation&) { return 0; }
int run_list(const Invocation&) { return 0; }
}  // namespace rlz::tool
