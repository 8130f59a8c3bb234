#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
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

// The conversions between CP932 and UTF-8, the encoding of everything outside the master (the
// screen, files, file names). Microsoft's code page: the vendor characters (①, ㈱, 髙) and 0x8160
// as the full-width tilde. Each answers nothing rather than guess: a byte sequence that is no
// character, a lead byte cut off at the end, or a character the other side cannot hold.
[[nodiscard]] std::optional<std::string> utf8_of_cp932(std::string_view cp932);
[[nodiscard]] std::optional<std::string> cp932_of_utf8(std::string_view utf8);

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing past U+10FFFF.
[[nodiscard]] bool is_utf8(std::string_view text);

// The character that CP932 holds for a JIS variant of it (〜 for ～, − for －, ...), which input
// methods and other programs give where CP932 has the other; any other character itself.
[[nodiscard]] char16_t cp932_look_alike(char16_t character);

}  // namespace rlz::lang
