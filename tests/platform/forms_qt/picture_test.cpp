/*
 * Checks number pictures on their own, without a form: symbols are parsed into a picture, the
 * picture edits a value into shown text or judges typed text, and read_numeric turns shown text
 * back into a value. The tests walk tables of cases, with SCOPED_TRACE naming the row that fails.
 * Values go in and come out as scaled integers, so no floating point takes part.
 */
#include "platform/forms/qt/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace rlz::forms {
namespace {

// Scaled values carry four decimal places: 5000 is 0.50 and 1029000 is 102.9.
constexpr std::int64_t kUnit = NumericValue::kScale;

TEST(Picture, ParsesDigitPositionsOnEitherSideOfThePoint) {
  struct Case {
    const char* symbols;
    // Empty where parse must refuse the symbols: no digit position at all, a second point, or a
    // sign.
    std::optional<std::pair<std::size_t, std::size_t>> digits;  // integer, fraction
  };
  const Case cases[] = {
      {"9999", std::pair{4, 0}},  {"ZZ9.99", std::pair{3, 2}}, {"ZZZ", std::pair{3, 0}},
      {".99", std::pair{0, 2}},   {"", std::nullopt},          {".", std::nullopt},
      {"9.9.9", std::nullopt},    {"S999", std::nullopt},      {"99-", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbols);
    const auto picture = Picture::parse(c.symbols);
    // Past this assertion both sides are set or both are empty, so c.digits has a value wherever
    // the loop goes on.
    ASSERT_EQ(picture.has_value(), c.digits.has_value());
    if (!picture) continue;
    EXPECT_EQ(picture->integer_digits(), c.digits->first);
    EXPECT_EQ(picture->fraction_digits(), c.digits->second);
  }
}

// Surplus places are cut, not rounded: 1234560 is 123.456 and shows as 123.45. A Z turns a leading
// zero into a blank where a 9 prints it.
TEST(Picture, EditsAValueLikeAMoveIntoTheField) {
  struct Case {
    const char* symbols;
    std::int64_t scaled;
    const char* shown;
  };
  const Case cases[] = {
      {"9999", 102 * kUnit, "0102"},
      {"9999", 0, "0000"},
      {"9999", 12345 * kUnit, "2345"},  // high digits that do not fit are dropped
      {"9999", -7 * kUnit, "0007"},     // no sign position
      {"9999", 1029000, "0102"},        // nor fraction places
      {"ZZ9.99", 5 * kUnit, "  5.00"},
      {"ZZ9.99", 5000, "  0.50"},
      {"ZZ9.99", 0, "  0.00"},
      {"ZZ9.99", 10 * kUnit, " 10.00"},
      {"ZZ9.99", 1000700, "100.07"},
      {"ZZ9.99", 1234560, "123.45"},
      {"ZZ9.99", 12345000, "234.50"},
      {"ZZ9.99", -32500, "  3.25"},
      {"ZZZ", 0, "   "},
      {"ZZZ", 40 * kUnit, " 40"},
      {"ZZZ.ZZ", 0, "      "},  // all suppressed: not even the point shows
      {"ZZZ.ZZ", 5000, "   .50"},
      {"9999999999999999", 5 * kUnit, "0000000000000005"},  // wider than the value's digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbols) + " " + std::to_string(c.scaled));
    EXPECT_EQ(Picture::parse(c.symbols)->edit(NumericValue::from_scaled(c.scaled)), c.shown);
  }
}

// Text on its way to a number has to pass, so "", "." and "5." are accepted. The places on either
// side of the point are counted apart: "1234" is too long for ZZ9.99 although that picture has
// five digits.
TEST(Picture, AcceptsOnlyWhatThePictureCanHold) {
  struct Case {
    const char* symbols;
    const char* typed;
    bool accepted;
  };
  const Case cases[] = {
      {"9999", "", true},         {"9999", "0102", true},     {"9999", "12345", false},
      {"9999", "12a", false},     {"9999", "-5", false},      {"9999", "+5", false},
      {"9999", " 5", false},      {"9999", "1.5", false},     {"ZZ9.99", "123", true},
      {"ZZ9.99", "1234", false},  {"ZZ9.99", "12.34", true},  {"ZZ9.99", "12.345", false},
      {"ZZ9.99", ".5", true},     {"ZZ9.99", "5.", true},     {"ZZ9.99", ".", true},
      {"ZZ9.99", "1.2.3", false}, {"ZZ9.99", "-1", false},    {"ZZ9.99", "1,5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbols) + " \"" + c.typed + "\"");
    EXPECT_EQ(Picture::parse(c.symbols)->accepts(c.typed), c.accepted);
  }
}

TEST(ReadNumeric, TakesTheDigitsAroundThePointAsAPositiveValue) {
  struct Case {
    const char* shown;
    std::int64_t scaled;
  };
  const Case cases[] = {
      {"0102", 102 * kUnit},
      {"12.34", 123400},
      {".5", 5000},
      {"5.", 5 * kUnit},
      {"  5.00", 5 * kUnit},
      {"12.34567", 123456},                        // places beyond the value's four are dropped
      {"123456789012345", 23456789012345 * kUnit},  // so are integer digits beyond fourteen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const NumericValue value = read_numeric(c.shown);
    EXPECT_EQ(value.to_scaled(), c.scaled);
    // The high half of the last byte holds the sign. The cast keeps a byte of 0x80 or more from
    // being shifted as a negative char.
    EXPECT_EQ(static_cast<unsigned char>(value.bytes().back()) >> 4, 4) << "positive sign";
  }
}

TEST(ReadNumeric, NothingShownIsPlusZero) {
  EXPECT_EQ(read_numeric(""), NumericValue());
  EXPECT_EQ(read_numeric("   "), NumericValue());
  EXPECT_EQ(NumericValue().bytes().back(), '\x40');
}

}  // namespace
}  // namespace rlz::forms
