/*
 * Converts numbers and text to and from the fixed-size bytes in which they cross to form fields.
 * Since bytes() lets a caller write anything into a number, to_scaled checks each byte before it
 * computes a value.
 */
#include "platform/forms/exchange_values.h"

#include <algorithm>

#include "platform/lang/cp932.h"
#include "platform/lang/decimal_field.h"
#include "platform/lang/text_field.h"

namespace rlz::forms {

NumericValue::NumericValue() {
  bytes_.fill('0');
  bytes_.back() = lang::signed_digit(0, false);
}

NumericValue NumericValue::from_scaled(std::int64_t ten_thousandths) {
  NumericValue value;
  const bool negative = ten_thousandths < 0;
  // Unsigned arithmetic keeps the most negative value defined.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(ten_thousandths)
                                     : static_cast<std::uint64_t>(ten_thousandths);
  lang::set_unsigned(value.bytes_, magnitude);
  // The sign goes on last, over the digit just written: -12.34 arrives as -123400 and its last
  // byte becomes 0x50.
  value.bytes_.back() = lang::signed_digit(lang::digit_value(value.bytes_.back()), negative);
  return value;
}

std::optional<std::int64_t> NumericValue::to_scaled() const {
  const auto plain = std::span<const char, kSize>(bytes_).first<kSize - 1>();
  if (!std::all_of(plain.begin(), plain.end(),
                   [](char byte) { return byte >= '0' && byte <= '9'; })) {
    return std::nullopt;
  }
  const auto last = static_cast<unsigned char>(bytes_.back());
  const unsigned zone = last >> 4;
  // A plain digit (zone 3) is admitted beside the signed zones 4 and 5; 0x3A fails on its low
  // half.
  if ((last & 0x0F) > 9 || (zone != 3 && zone != 4 && zone != 5)) return std::nullopt;
  return lang::value_of(bytes_);
}

TextValue::TextValue() { bytes_.fill(' '); }

TextValue TextValue::from(std::string_view cp932_text) {
  TextValue value;
  lang::place_cp932_text(value.bytes_, cp932_text);
  return value;
}

std::string_view TextValue::trimmed() const {
  const auto end =
      std::find_if(bytes_.rbegin(), bytes_.rend(), [](char byte) { return byte != ' '; });
  // The length is 0 when all bytes are spaces. The view points into this value and must not
  // outlive it.
  return {bytes_.data(), static_cast<std::size_t>(bytes_.rend() - end)};
}

}  // namespace rlz::forms
