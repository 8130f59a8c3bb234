#pragma once

#include <span>

namespace rlz::lang {

// Fixed-width decimal fields hold one digit character per byte, most significant first. An
// unsigned field holds only '0' to '9'; a signed field carries its sign in the high half of its
// last byte (3 or 4 positive, 5 negative). A byte's digit is its low half; a low half above 9 is
// not a digit and reads as 0.

[[nodiscard]] int digit_value(char byte);

// True when every byte's digit is 0, whatever the sign: spaces and zero bytes count as zero.
[[nodiscard]] bool is_zero(std::span<const char> field);

// True when the last byte carries the negative sign.
[[nodiscard]] bool is_negative(std::span<const char> field);

// The value of a signed or unsigned field; the field must be short enough for a long.
[[nodiscard]] long value_of(std::span<const char> field);

// Moves the digits of `from` into the unsigned field `to`, aligned on the units digit: missing
// high digits become '0', surplus high digits are dropped, and so is any sign.
void move_unsigned(std::span<const char> from, std::span<char> to);

// Writes a value into an unsigned field, keeping its low digits.
void set_unsigned(std::span<char> to, unsigned long value);

// Adds 1 to a one-digit unsigned field; 9 becomes 0 without an error.
void add_one_wrapping(char& digit);

// A digit character with the sign put into its high half: 4 for positive, 5 for negative.
[[nodiscard]] char signed_digit(int digit, bool negative);

}  // namespace rlz::lang
