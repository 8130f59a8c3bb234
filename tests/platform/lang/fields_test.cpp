#include <gtest/gtest.h>

#include <string>

#include "platform/lang/cp932.h"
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
    std::string to(c.width, '?');
    move_unsigned(c.from, to);
    EXPECT_EQ(to, c.expected) << c.from;
  }
}

TEST(DecimalField, ZeroTestLooksAtTheDigitOfEveryByteWhateverTheSign) {
  EXPECT_TRUE(is_zero(std::string("0000")));
  EXPECT_TRUE(is_zero(std::string("    ")));
  EXPECT_TRUE(is_zero(std::string(4, '\0')));
  EXPECT_TRUE(is_zero(std::string("000") + '\x50'));  // -0
  EXPECT_FALSE(is_zero(std::string("0001")));
  EXPECT_FALSE(is_zero(std::string("000") + '\x51'));
}

TEST(DecimalField, SignedValuesReadTheSignFromTheHighHalfOfTheLastByte) {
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
  set_unsigned(field, 123456);
  EXPECT_EQ(field, "3456");
  set_unsigned(field, 7);
  EXPECT_EQ(field, "0007");
}

TEST(TextField, PlacingCutsOrPadsToTheWidth) {
  std::string field(5, '?');
  place_text(field, "ABCDEFG");
  EXPECT_EQ(field, "ABCDE");
  place_text(field, "AB");
  EXPECT_EQ(field, "AB   ");
  EXPECT_EQ(length_before_space(field), 2U);
  EXPECT_EQ(length_before_space(std::string("ABCDE")), 5U);
  EXPECT_FALSE(is_all_spaces(field));
  fill_spaces(field);
  EXPECT_TRUE(is_all_spaces(field));
}

struct Cp932Case {
  const char* what;
  std::string text;
  std::size_t width;
  std::string expected;
};

TEST(Cp932, PlacingNeverSplitsADoubleByteCharacter) {
  const std::string ka = "\x89\xDB";      // 課
  const std::string zei = "\x90\xC5";     // 税
  const std::string half_ka = "\xB6";     // ｶ (one byte, not a lead byte)
  const std::string trail_5c = "\x95\x5C";  // 表: its second byte has the code of '\'
  const Cp932Case cases[] = {
      {"fits", ka + zei, 4, ka + zei},
      {"padded", ka, 4, ka + "  "},
      {"lead byte at the last place becomes a space", "A" + ka, 2, "A "},
      {"single bytes cut as bytes", "ABC", 2, "AB"},
      {"half-width kana are single bytes", half_ka + half_ka + half_ka, 2, half_ka + half_ka},
      {"trail byte in the lead range is not a lead", trail_5c + ka, 3, trail_5c + " "},
      {"text ending in a lone lead byte keeps it", std::string("A") + '\x89', 3, "A\x89 "},
      {"a lone lead byte before a space is kept", std::string("A\x89 B"), 2, "A\x89"},
      {"exactly the width", "A" + ka + "B", 4, "A" + ka + "B"},
  };
  for (const auto& c : cases) {
    std::string field(c.width, '?');
    place_cp932_text(field, c.text);
    EXPECT_EQ(field, c.expected) << c.what;
  }
}

TEST(Cp932, LeadBytesAreTheTwoRangesOfCodePage932) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    EXPECT_EQ(is_cp932_lead_byte(static_cast<char>(byte)), lead) << byte;
  }
}

}  // namespace
}  // namespace rlz::lang
