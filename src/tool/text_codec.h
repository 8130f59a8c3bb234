#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rlz::tool {

// The master holds CP932 (Windows Shift-JIS); files outside it are UTF-8. Each conversion
// answers nothing rather than guess: a byte sequence that is no character, a lead byte cut off
// at the end, or a character that the other side cannot hold.

[[nodiscard]] std::optional<std::string> utf8_of_cp932(std::string_view cp932);
[[nodiscard]] std::optional<std::string> cp932_of_utf8(std::string_view utf8);

[[nodiscard]] bool is_utf8(std::string_view text);
// Whether `text` holds a character outside ASCII and is well-formed UTF-8 all the same: in a
// field that should be CP932 this means the file was written in the wrong encoding.
[[nodiscard]] bool looks_like_utf8(std::string_view text);

}  // namespace rlz::tool
