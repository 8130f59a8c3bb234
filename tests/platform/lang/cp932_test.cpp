#include "platform/lang/cp932.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rlz::lang {
namespace {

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

TEST(Cp932Conversion, RoundTripsTheCharactersOfCodePage932) {
  struct Case {
    std::string utf8;
    std::string cp932;
  };
  const Case cases[] = {
      {"～", "\x81\x60"},  // full-width tilde, not the wave dash of plain Shift_JIS
      {"①", "\x87\x40"},   // NEC special characters
      {"㈱", "\x87\x8A"},
      {"№", "\x87\x82"},
      {"髙", "\xFB\xFC"},  // IBM extension
      {"ｶﾅ", "\xB6\xC5"},  // half-width katakana, one byte each
      {"税率", "\x90\xC5\x97\xA6"},
      {"ソ表", "\x83\x5C\x95\x5C"},  // second bytes with the code of '\'
      {"－∥￠￡￢―", "\x81\x7C\x81\x61\x81\x91\x81\x92\x81\xCA\x81\x5C"},
      {"A1 ~\\", "A1 ~\\"},  // ASCII stays ASCII: 0x5C is the backslash, 0x7E the tilde
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(cp932_of_utf8(c.utf8), c.cp932);
    EXPECT_EQ(utf8_of_cp932(c.cp932), c.utf8);
  }
}

TEST(Cp932Conversion, AnswersNothingRatherThanGuess) {
  // Characters CP932 lacks, the JIS variants among them: stored, they would come back different.
  for (const std::string utf8 :
       {"€", "😀", "é", "abc€", "¥", "‾", "〜", "‖", "−", "¢", "£", "¬", "—", "\xFF", "\xC0\x80"}) {
    SCOPED_TRACE(utf8);
    EXPECT_EQ(cp932_of_utf8(utf8), std::nullopt);
  }
  // Byte sequences that are no CP932 text.
  for (const std::string cp932 : {"\x85\x40", "A\x81", "\xA0", "\x81\x20", "\xFF"}) {
    SCOPED_TRACE(cp932);
    EXPECT_EQ(utf8_of_cp932(cp932), std::nullopt);
  }
}

TEST(Cp932Conversion, GivesEachJisVariantTheCharacterCodePage932Holds) {
  struct Case {
    char16_t variant;
    char16_t held;
  };
  const Case cases[] = {
      {u'\u301C', u'\uFF5E'}, {u'\u2016', u'\u2225'}, {u'\u2212', u'\uFF0D'},
      {u'\u00A2', u'\uFFE0'}, {u'\u00A3', u'\uFFE1'}, {u'\u00AC', u'\uFFE2'},
      {u'\u2014', u'\u2015'}, {u'A', u'A'},           {u'\uFF5E', u'\uFF5E'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    EXPECT_EQ(cp932_look_alike(c.variant), c.held);
  }
}

TEST(Utf8, IsOnlyWellFormedText) {
  struct Case {
    std::string text;
    bool well_formed;
  };
  const Case cases[] = {
      {"", true},
      {"ASCII \\ ~", true},
      {"データ", true},
      {"\xF0\x9F\x98\x80", true},   // beyond the BMP
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong '/' in three bytes
      {"\xF0\x80\x80\xAF", false},  // overlong '/' in four bytes
      {"\xED\xA0\x80", false},      // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE3\x83", false},  // cut off
      {"\x80", false},      // a continuation byte leading
      {"\x83\x5C", false},  // CP932 ソ
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_utf8(c.text), c.well_formed);
  }
}

}  // namespace
}  // namespace rlz::lang
