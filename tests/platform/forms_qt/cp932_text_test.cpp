#include "platform/forms/qt/cp932_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rlz::forms {
namespace {

TEST(Cp932Text, ShowsASequenceThatIsNoTextCharacterAsAQuestionMarkThatCanBeStoredAgain) {
  struct Case {
    std::string cp932;
    const char* shown;
  };
  const Case cases[] = {
      {"\x85\x40"
       "AB",
       "?AB"},          // unassigned double-byte code
      {"A\x81", "A?"},  // lead byte without its second byte
      {"\xA0Z", "?Z"},  // unassigned single byte
      {"\x81\x20"
       "B",
       "?B"},                // lead byte before a byte that cannot follow it
      {"A\tB\x7F", "A?B?"},  // control characters, which no field takes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const QString shown = decode_cp932(c.cp932);
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    EXPECT_TRUE(encode_cp932(shown).has_value());
  }
}

TEST(Cp932Text, RefusesTextWithALoneSurrogate) {
  const QString broken = QString(u'A') + QChar(0xD800) + QString(u'B');
  EXPECT_EQ(encode_cp932(broken), std::nullopt);
  EXPECT_EQ(encode_cp932(QString::fromUtf8("A～B")), "A\x81\x60" "B");
}

}  // namespace
}  // namespace rlz::forms
