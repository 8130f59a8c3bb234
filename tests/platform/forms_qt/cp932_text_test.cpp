#include "platform/forms/qt/cp932_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rlz::forms {
namespace {

TEST(Cp932Text, RoundTripsTheCharactersOfCodePage932) {
  struct Case {
    const char* text;  // UTF-8
    std::string cp932;
  };
  const Case cases[] = {
      {"～", "\x81\x60"},             // full-width tilde, not the wave dash of plain Shift_JIS
      {"①", "\x87\x40"},             // NEC special characters
      {"㈱", "\x87\x8A"},
      {"髙", "\xFB\xFC"},             // IBM extension
      {"ｶﾅ", "\xB6\xC5"},             // half-width katakana, one byte each
      {"税率", "\x90\xC5\x97\xA6"},
      {"A1 ~\\", "A1 ~\\"},           // ASCII stays ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(encode_cp932(text), c.cp932);
    EXPECT_EQ(decode_cp932(c.cp932), text);
  }
}

TEST(Cp932Text, RefusesTextWithACharacterCodePage932Lacks) {
  for (const char* text : {"€", "〜", "😀", "é", "abc€"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(encode_cp932(QString::fromUtf8(text)), std::nullopt);
  }
}

TEST(Cp932Text, ShowsASequenceThatIsNoTextCharacterAsAQuestionMarkThatCanBeStoredAgain) {
  struct Case {
    std::string cp932;
    const char* shown;
  };
  const Case cases[] = {
      {"\x85\x40" "AB", "?AB"},  // unassigned double-byte code
      {"A\x81", "A?"},           // lead byte without its second byte
      {"\xA0Z", "?Z"},           // unassigned single byte
      {"\x81\x20" "B", "?B"},    // lead byte before a byte that cannot follow it
      {"A\tB\x7F", "A?B?"},      // control characters, which no field takes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const QString shown = decode_cp932(c.cp932);
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    EXPECT_TRUE(encode_cp932(shown).has_value());
  }
}

}  // namespace
}  // namespace rlz::forms
