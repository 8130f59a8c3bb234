#pragma once

#include <string>
#include <string_view>

namespace rlz::testing {

// UTF-8 text as CP932 bytes, converted by the C library, independently of the program's code.
std::string cp932(std::string_view utf8);

}  // namespace rlz::testing
