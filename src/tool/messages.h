#pragma once

#include <string_view>

#include "platform/lang/runtime_messages.h"

namespace rlz::tool {

// Everything the tool says goes to standard error, prefixed with its name; standard output
// carries only data.
void say(std::string_view message);
void say_error(std::string_view what_happened, std::string_view what_to_do = {});
// Says a failure of the master's server in the window's words; false, saying nothing, when
// `failure` is not the server's.
[[nodiscard]] bool say_server_failure(const lang::RuntimeMessage& failure, std::string_view master);

}  // namespace rlz::tool
