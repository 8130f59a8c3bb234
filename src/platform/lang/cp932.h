#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace rlz::lang {

// Code page 932 (Windows Shift-JIS): a character is one byte, or two when the first is a lead byte.

[[nodiscard]] bool is_cp932_lead_byte(char byte);

// How many bytes the character at `position` of `text` takes: two for a lead byte followed by a
// byte that can be the second of a pair, else one. A lead byte with no such byte after it (a
// name cut in the middle by an older system) is a character of its own and is kept as it is.
[[nodiscard]] std::size_t cp932_character_width(std::string_view text, std::size_t position);

// Copies `text` into the field without splitting a double-byte character: a lead byte that would
// be the field's last byte becomes a space, and the rest of the field is padded with spaces.
void place_cp932_text(std::span<char> field, std::string_view text);

}  // namespace rlz::lang
