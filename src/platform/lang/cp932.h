#pragma once

#include <span>
#include <string_view>

namespace rlz::lang {

// Code page 932 (Windows Shift-JIS): a character is one byte, or two when the first is a lead byte.

[[nodiscard]] bool is_cp932_lead_byte(char byte);

// Copies `text` into the field without splitting a double-byte character: a lead byte that would
// be the field's last byte becomes a space, and the rest of the field is padded with spaces.
void place_cp932_text(std::span<char> field, std::string_view text);

}  // namespace rlz::lang
