/*
 * Checks two values of fixed width: a number kept as 18 digit bytes, four of them after the
 * decimal point, and a CP932 text of 256 bytes padded with blanks. Numbers go from a scaled
 * integer to bytes and back, and damaged bytes must yield no value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/forms/exchange_values.h"

namespace rlz::forms {
namespace {

std::string bytes_of(const NumericValue& value) { return {value.bytes().begin(), value.bytes().end()}; }

TEST(NumericValue, CarriesFourteenIntegerAndFourFractionDigitsWithTheSignInTheLastByte) {
  struct Case {
    std::int64_t scaled;
    std::string bytes;
  };
  // The last byte is the final digit plus 0x40 for a positive number or 0x50 for a negative one:
  // -7 ends in 0x57 and 123456 in 0x46.
  const Case cases[] = {
      {0, std::string("00000000000000000") + '\x40'},
      {-7, std::string("00000000000000000") + '\x57'},
      {-70000, std::string("00000000000007000") + '\x50'},
      {1020000, std::string("00000000000102000") + '\x40'},
      {123456, std::string("00000000000012345") + '\x46'},
      {-5, std::string("00000000000000000") + '\x55'},
      {999999999999999999, std::string("99999999999999999") + '\x49'},
  };
  for (const auto& c : cases) {
    const auto value = NumericValue::from_scaled(c.scaled);
    EXPECT_EQ(bytes_of(value), c.bytes) << c.scaled;
    EXPECT_EQ(value.to_scaled(), c.scaled);
  }
  EXPECT_EQ(NumericValue(), NumericValue::from_scaled(0));
}

TEST(NumericValue, BytesThatAreNotDigitsOfTheirPlaceHaveNoValue) {
  NumericValue value;
  value.bytes()[3] = ' ';
  EXPECT_FALSE(value.to_scaled());
  value = NumericValue();
  value.bytes()[17] = '\x2A';  // no sign half
  EXPECT_FALSE(value.to_scaled());
  value.bytes()[17] = '3';  // an unsigned last digit reads as positive
  EXPECT_EQ(value.to_scaled(), 3);
}

TEST(TextValue, IsPaddedCutWithoutSplittingAndTrimmed) {
  EXPECT_EQ(TextValue().view(), std::string(256, ' '));
  const auto name = TextValue::from("\x89\xDB\x90\xC5 A");  // 課税 A
  EXPECT_EQ(name.trimmed(), "\x89\xDB\x90\xC5 A");
  EXPECT_EQ(name.view().size(), 256U);
  // 255 letters and a two-byte character make 257 bytes. The lead byte alone would still fit, so a
  // blank has to take its place.
  const auto cut = TextValue::from(std::string(255, 'x') + "\x89\xDB");
  EXPECT_EQ(cut.view(), std::string(255, 'x') + " ");
  EXPECT_EQ(TextValue().trimmed(), "");
}

}  // namespace
}  // namespace rlz::forms
