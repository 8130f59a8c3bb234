#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace rlz::forms {

// Text is CP932 (Windows Shift-JIS) in the exchange values and Unicode on the screen.

// The characters of `cp932`; a byte sequence that is no CP932 character, and a control character,
// shows as '?', so that everything shown can be stored again.
[[nodiscard]] QString decode_cp932(std::string_view cp932);

// A control character (tab, line feed, bell, ...): CP932 has them, but no text field takes one.
[[nodiscard]] bool is_control_character(QChar character);

// The CP932 bytes of `text`, or nothing when one of its characters has no CP932 code.
[[nodiscard]] std::optional<std::string> encode_cp932(const QString& text);

// The character that CP932 holds for a JIS variant of it (〜 for ～, − for －, ...), which
// input methods and other programs give where CP932 has the other; any other character itself.
[[nodiscard]] QChar cp932_look_alike(QChar character);

}  // namespace rlz::forms
