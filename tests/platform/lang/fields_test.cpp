/*
 * Pins down the byte rules of fixed-width decimal and text fields. A decimal byte carries its
 * digit in the low half, and the last byte may carry the sign in its high half. Writing fills the
 * whole destination: numbers keep their low digits, text its first characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/lang/decimal_field.h"
#include "platform/lang/text_field.h"

namespace rlz::lang {
namespace {

struct MoveCase {
  std::string from;
  std::size_t width;
  std::string expected;
};

TEST(DecimalField, MoveUnsignedAlignsOnTheUnitsDigitAndDropsTheSign) {
  const MoveCase cases[] = {
      {"0000000000010200", 4, "0200"},  // high digits dropped
      {"12", 4, "0012"},                // missing high digits become zero
      {std::string("000") + '\x45', 4, "0005"},  // positive sign in the last byte
      {std::string("12") + '\x57', 3, "127"},    // negative sign dropped
      {"    ", 4, "0000"},                       // spaces count as zero digits
      {std::string(4, '\0'), 4, "0000"},
  };
  for (const auto& c : cases) {
    // Filled with '?' so that a byte the move leaves unwritten shows up in the comparison.
    std::string to(c.width, '?');
    move_unsigned(c.from, to);
    EXPECT_EQ(to, c.expected) << c.from;
  }
}

// A space is 0x20 and NUL is 0x00, so the low half of both is 0 and they count as zero digits.
// 0x51 has the low half 1 and makes the field non-zero.
TEST(DecimalField, ZeroTestLooksAtTheDigitOfEveryByteWhateverTheSign) {
  EXPECT_TRUE(is_zero(std::string("0000")));
  EXPECT_TRUE(is_zero(std::string("    ")));
  EXPECT_TRUE(is_zero(std::string(4, '\0')));
  EXPECT_TRUE(is_zero(std::string("000") + '\x50'));  // -0
  EXPECT_FALSE(is_zero(std::string("0001")));
  EXPECT_FALSE(is_zero(std::string("000") + '\x51'));
}

TEST(DecimalField, SignedValuesReadTheSignFromTheHighHalfOfTheLastByte) {
  // High halves 4 and 3 are both read as plus and 5 as minus: 0x53 is digit 3 with a minus, so
  // "12" before it gives -123.
  EXPECT_EQ(value_of(std::string("12") + '\x43'), 123);
  EXPECT_EQ(value_of(std::string("12") + '\x33'), 123);
  EXPECT_EQ(value_of(std::string("12") + '\x53'), -123);
  EXPECT_EQ(signed_digit(0, false), '\x40');
  EXPECT_EQ(signed_digit(7, true), '\x57');
}

TEST(DecimalField, AddingOneToNineWrapsToZero) {
  char digit = '8';
  add_one_wrapping(digit);
  EXPECT_EQ(digit, '9');
  add_one_wrapping(digit);
  EXPECT_EQ(digit, '0');
}

TEST(DecimalField, SetUnsignedKeepsTheLowDigits) {
  std::string field(4, ' ');
  // Four places keep 123456 modulo 10000, which is 3456.
  set_unsigned(field, 123456);
  EXPECT_EQ(field, "3456");
  set_unsigned(field, 7);
  EXPECT_EQ(field, "0007");
}

TEST(TextField, PlacingCutsOrPadsToTheWidth) {
  std::string field(5, '?');
  place_text(field, "ABCDEFG");
  EXPECT_EQ(field, "ABCDE");
  // The field still holds "ABCDE", so this also shows that padding wipes the old "CDE".
  place_text(field, "AB");
  EXPECT_EQ(field, "AB   ");
  EXPECT_EQ(length_before_space(field), 2U);
  EXPECT_EQ(length_before_space(std::string("ABCDE")), 5U);
  EXPECT_FALSE(is_all_spaces(field));
  fill_spaces(field);
  EXPECT_TRUE(is_all_spaces(field));
}

}  // namespace
}  // namespace rlz::lang
