/*
 * Reads and writes decimal numbers held as one digit per byte. Reading goes through digit_value,
 * which ignores the high half, so signed, unsigned and blank bytes are all accepted; the unsigned
 * writers put out plain '0' to '9'.
 */
#include "platform/lang/decimal_field.h"

#include <algorithm>

namespace rlz::lang {
namespace {

constexpr unsigned char kNegativeZone = 0x50;
constexpr unsigned char kPositiveZone = 0x40;

}  // namespace

int digit_value(char byte) {
  const int digit = static_cast<unsigned char>(byte) & 0x0F;
  return digit <= 9 ? digit : 0;
}

bool is_zero(std::span<const char> field) {
  return std::all_of(field.begin(), field.end(), [](char byte) { return digit_value(byte) == 0; });
}

bool is_negative(std::span<const char> field) {
  return !field.empty() && (static_cast<unsigned char>(field.back()) & 0xF0) == kNegativeZone;
}

long value_of(std::span<const char> field) {
  long value = 0;
  // The sign byte still adds its digit: '1', '2', 0x53 gives 123, then -123.
  for (const char byte : field) value = value * 10 + digit_value(byte);
  return is_negative(field) ? -value : value;
}

void move_unsigned(std::span<const char> from, std::span<char> to) {
  // Both run from the units digit: "12" into four bytes gives "0012", "12345" into three gives
  // "345".
  auto source = from.rbegin();
  for (auto target = to.rbegin(); target != to.rend(); ++target) {
    *target = static_cast<char>('0' + (source != from.rend() ? digit_value(*source++) : 0));
  }
}

void set_unsigned(std::span<char> to, unsigned long value) {
  for (auto target = to.rbegin(); target != to.rend(); ++target) {
    *target = static_cast<char>('0' + value % 10);
    // Digits left over when the field is full are lost: 1234 in three bytes becomes "234".
    value /= 10;
  }
}

void add_one_wrapping(char& digit) {
  digit = static_cast<char>('0' + (digit_value(digit) + 1) % 10);
}

char signed_digit(int digit, bool negative) {
  // For 3 this gives 0x43, or 0x53 when negative.
  return static_cast<char>((negative ? kNegativeZone : kPositiveZone) | (digit & 0x0F));
}

}  // namespace rlz::lang
