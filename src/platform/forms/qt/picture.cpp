/*
 * Turns numeric values into field text and back by way of a picture of digit symbols. Parsing
 * counts the digit positions on each side of the point, and both editing and the check of typed
 * text rely on those counts. Reading needs no picture: it gathers the digits shown and lays them
 * out in the value's fixed integer and fraction places.
 */
#include "platform/forms/qt/picture.h"

#include <algorithm>
#include <span>

#include "platform/lang/decimal_field.h"

namespace rlz::forms {
namespace {

constexpr char kDigit = '9';
constexpr char kSuppressedDigit = 'Z';
constexpr char kPoint = '.';

bool is_digit(char character) { return character >= '0' && character <= '9'; }

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

// Goes through the digit's value because a byte that also carries the sign, as the last fraction
// byte does, is not a plain digit character.
char digit_character(char byte) { return static_cast<char>('0' + lang::digit_value(byte)); }

}  // namespace

Picture::Picture(std::string_view symbols, std::size_t integer_digits, std::size_t fraction_digits)
    : symbols_(symbols), integer_digits_(integer_digits), fraction_digits_(fraction_digits) {}

std::optional<Picture> Picture::parse(std::string_view symbols) {
  std::size_t integer_digits = 0;
  std::size_t fraction_digits = 0;
  bool after_point = false;
  for (const char symbol : symbols) {
    if (symbol == kPoint) {
      if (after_point) return std::nullopt;
      after_point = true;
    } else if (symbol == kDigit || symbol == kSuppressedDigit) {
      // "ZZ9.99" counts 3 integer and 2 fraction digits; the order of 'Z' and '9' is not checked.
      ++(after_point ? fraction_digits : integer_digits);
    } else {
      return std::nullopt;
    }
  }
  if (integer_digits + fraction_digits == 0) return std::nullopt;
  return Picture(symbols, integer_digits, fraction_digits);
}

std::string Picture::edit(const NumericValue& value) const {
  // The picture's digit positions, aligned on the point with the value's digits; a position
  // beyond the value's own digits reads as zero.
  std::string digits;
  const auto integer = value.integer_digits();
  for (std::size_t position = 0; position < integer_digits_; ++position) {
    const std::size_t missing = integer_digits_ - position;
    // Counted from the right, so high digits drop out first: 12345 under four positions gives
    // 2345, and 7 under three gives 007.
    digits += missing > integer.size() ? '0' : digit_character(integer[integer.size() - missing]);
  }
  const auto fraction = value.fraction_digits();
  for (std::size_t position = 0; position < fraction_digits_; ++position) {
    digits += position < fraction.size() ? digit_character(fraction[position]) : '0';
  }

  // A zero value under a picture of suppressed digits only shows nothing at all, point included.
  const bool blank =
      symbols_.find(kDigit) == std::string::npos &&
      std::all_of(digits.begin(), digits.end(), [](char digit) { return digit == '0'; });
  if (blank) return std::string(symbols_.size(), ' ');

  std::string edited;
  // Holds one digit for each digit symbol, as parse counted them, so the iterator cannot run past
  // the end. Under "ZZ9.9" the value 7.25 gives the digits 0072 and shows as two spaces and "7.2".
  auto next_digit = digits.begin();
  bool leading = true;
  for (const char symbol : symbols_) {
    if (symbol == kPoint) {
      edited += kPoint;
      // The point ends suppression, so 0.05 under "Z.ZZ" shows as a space and ".05", not with a
      // gap after the point.
      leading = false;
      continue;
    }
    const char digit = *next_digit++;
    if (symbol == kSuppressedDigit && leading && digit == '0') {
      edited += ' ';
    } else {
      edited += digit;
      leading = false;
    }
  }
  return edited;
}

bool Picture::accepts(std::string_view text) const {
  const std::size_t point = text.find(kPoint);
  // Without a point this is the whole text. Empty text passes, as does "5." when the picture has
  // fraction digits, so a number can be typed key by key.
  const std::string_view integer = text.substr(0, point);
  if (!all_digits(integer) || integer.size() > integer_digits_) return false;
  if (point == std::string_view::npos) return true;
  // A second point lands in here and fails the digit check.
  const std::string_view fraction = text.substr(point + 1);
  return fraction_digits_ > 0 && all_digits(fraction) && fraction.size() <= fraction_digits_;
}

NumericValue read_numeric(std::string_view shown) {
  const std::size_t point = shown.find(kPoint);
  std::string integer;
  std::string fraction;
  for (std::size_t position = 0; position < shown.size(); ++position) {
    // Without a point, npos exceeds every position and all digits are integer ones; "1,234.5"
    // gives 1234 and 5.
    if (is_digit(shown[position])) (position < point ? integer : fraction) += shown[position];
  }

  NumericValue value;
  const auto bytes = value.bytes();
  lang::move_unsigned(integer, bytes.first<NumericValue::kIntegerDigits>());
  const auto places = bytes.last<NumericValue::kFractionDigits>();
  // Pads or cuts on the right, where fraction digits lose the least: 5 becomes 50 with two places.
  fraction.resize(places.size(), '0');
  std::copy(fraction.begin(), fraction.end(), places.begin());
  // The last byte holds the sign along with its digit, so it is encoded after the plain digits are
  // copied.
  places.back() = lang::signed_digit(lang::digit_value(places.back()), false);
  return value;
}

}  // namespace rlz::forms
