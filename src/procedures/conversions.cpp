/*
 * Moves values between the form's exchange format and the digits and text of the master record.
 * The take functions write into the record, and the value functions build a fresh form value from
 * it. Digits that do not fit the record are dropped without a report.
 */
#include "procedures/conversions.h"

#include <algorithm>

#include "platform/lang/cp932.h"
#include "platform/lang/decimal_field.h"
#include "platform/lang/text_field.h"

namespace rlz::procedures {
namespace {

// A positive value whose integer part ends in `integer_tail` and whose fraction begins with
// `fraction_head`; every other digit is zero.
forms::NumericValue numeric_value(std::span<const char> integer_tail,
                                  std::span<const char> fraction_head) {
  forms::NumericValue value;
  auto bytes = value.bytes();
  lang::move_unsigned(integer_tail, bytes.first<forms::NumericValue::kIntegerDigits>());
  // The fraction head must not be longer than the value's fraction part, as nothing here checks
  // it.
  std::transform(fraction_head.begin(), fraction_head.end(),
                 bytes.begin() + forms::NumericValue::kIntegerDigits,
                 [](char digit) { return static_cast<char>('0' + lang::digit_value(digit)); });
  // The last byte holds both a digit and the sign, so it is coded only after the fraction is in
  // place.
  bytes.back() = lang::signed_digit(lang::digit_value(bytes.back()), false);
  return value;
}

constexpr std::size_t kRateIntegers = data::ZrRec::kZeirituIntegers;
constexpr std::size_t kRateDecimals = data::ZrRec::kZeirituDecimals;

}  // namespace

void take_code(const forms::NumericValue& code, data::ZrRec& record) {
  // A code of 12345 is stored as 2345.
  lang::move_unsigned(code.integer_digits().last<4>(), record.zr_zeikbn());
}

void take_rate(const forms::NumericValue& rate, data::ZrRec& record) {
  const auto zr_zeiritu = record.zr_zeiritu();
  // Digits are taken outward from the decimal point: 1234.567 is stored as 234 and 56, with no
  // rounding.
  lang::move_unsigned(rate.integer_digits().last<kRateIntegers>(),
                      zr_zeiritu.first<kRateIntegers>());
  lang::move_unsigned(rate.fraction_digits().first<kRateDecimals>(),
                      zr_zeiritu.last<kRateDecimals>());
}

void take_text(const forms::TextValue& text, std::span<char> field) {
  lang::place_cp932_text(field, text.view());
}

forms::NumericValue code_value(data::ZrRec& record) {
  // With no fraction given, the value is a whole number.
  return numeric_value(record.zr_zeikbn(), {});
}

forms::NumericValue rate_value(data::ZrRec& record) {
  const auto zr_zeiritu = record.zr_zeiritu();
  return numeric_value(zr_zeiritu.first<kRateIntegers>(), zr_zeiritu.last<kRateDecimals>());
}

forms::TextValue text_value(std::span<const char> field) {
  forms::TextValue value;
  lang::place_text(value.bytes(), lang::as_text(field));
  return value;
}

}  // namespace rlz::procedures
