#pragma once

#include <string_view>

namespace rlz::tool {

// Everything the tool says goes to standard error, prefixed with its name; standard output
// carries only data.
void say(std::string_view message);
void say_error(std::string_view what_happened, std::string_view what_to_do = {});

}  // namespace rlz::tool
