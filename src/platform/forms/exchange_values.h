#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rlz::forms {

// How a number crosses to and from a picture field: 18 digit characters, 14 integer and 4
// fraction digits with an implied point, the sign in the high half of the last byte (4 positive,
// 5 negative). A default value is +0 (the last byte 0x40).
class NumericValue {
 public:
  static constexpr std::size_t kIntegerDigits = 14;
  static constexpr std::size_t kFractionDigits = 4;
  static constexpr std::size_t kSize = kIntegerDigits + kFractionDigits;
  static constexpr std::int64_t kScale = 10'000;  // one unit in ten-thousandths

  NumericValue();

  // The value times 10^4; magnitudes beyond the 18 digits keep their low digits.
  static NumericValue from_scaled(std::int64_t ten_thousandths);
  // The value times 10^4, or nothing when a byte is not a digit of its place.
  [[nodiscard]] std::optional<std::int64_t> to_scaled() const;

  [[nodiscard]] std::span<char, kSize> bytes() { return bytes_; }
  [[nodiscard]] std::span<const char, kSize> bytes() const { return bytes_; }
  [[nodiscard]] std::span<const char, kIntegerDigits> integer_digits() const {
    return std::span<const char, kSize>(bytes_).first<kIntegerDigits>();
  }
  [[nodiscard]] std::span<const char, kFractionDigits> fraction_digits() const {
    return std::span<const char, kSize>(bytes_).last<kFractionDigits>();
  }

  friend bool operator==(const NumericValue&, const NumericValue&) = default;

 private:
  std::array<char, kSize> bytes_;
};

// How text crosses to and from a field: 256 bytes of CP932 text, left-aligned, padded with spaces.
class TextValue {
 public:
  static constexpr std::size_t kSize = 256;

  TextValue();  // all spaces
  // The text cut to 256 bytes (never splitting a double-byte character) and padded.
  static TextValue from(std::string_view cp932_text);

  [[nodiscard]] std::span<char, kSize> bytes() { return bytes_; }
  [[nodiscard]] std::span<const char, kSize> bytes() const { return bytes_; }
  [[nodiscard]] std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
  // The text without its padding.
  [[nodiscard]] std::string_view trimmed() const;

  friend bool operator==(const TextValue&, const TextValue&) = default;

 private:
  std::array<char, kSize> bytes_;
};

}  // namespace rlz::forms
