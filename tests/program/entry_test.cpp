/*
 * Tests looking up, keying in, updating and deleting records through the form's controls. The
 * fixture stores two records and opens the form; a test then fills the fields, clicks a button and
 * compares the master read back from the file. Update and delete take the code from the field at
 * the moment of the click, then clear the form and return the focus to the code field. Reserved
 * bytes never appear in a control, so they show which record the program's buffer came from.
 */
#include <gmock/gmock.h>

#include "support/cp932.h"
#include "support/program_fixture.h"

namespace rlz::testing {
namespace {

using ::testing::ElementsAre;
using namespace procedures;

// Both texts are 19 bytes long, the width of the reserved part, and differ so that a mix-up
// between the two stored records is noticed.
const std::string kReservedA = "reserved-bytes-A-19";
const std::string kReservedB = "reserved-bytes-B-19";

class Entry : public ProgramFixture {
 protected:
  Entry() {
    write_master(kMasterPath, {master_record("0102", cp932("課税売上"), "00500", cp932("課"), kReservedA),
                               master_record("0200", "OTHER", "00300", "O", kReservedB)});
    window.open_form();
  }

  // Expects the code to be set already, and stops short of the update: the last Return only moves
  // the focus to the button. The rate is scaled for the control, so 1234 is typed as 123400 and
  // stored as 01234.
  void enter(std::string_view name, std::string_view symbol, std::int64_t rate_hundredths) {
    window.type_text(kSlotGZeinam, name);
    window.press_return(kSlotGZeinam);
    window.type_text(kSlotGZeinams, symbol);
    window.press_return(kSlotGZeinams);
    window.type_number(kSlotGZeiritu, rate_hundredths * 100);
    window.press_return(kSlotGZeiritu);
  }

  // The focus belongs to the cleared state: after an update or delete the next code can be typed
  // at once.
  void expect_cleared() {
    EXPECT_FALSE(window.number(kSlotGZeikbn));
    EXPECT_EQ(window.text(kSlotGZeinam), "");
    EXPECT_EQ(window.text(kSlotGZeinams), "");
    EXPECT_FALSE(window.number(kSlotGZeiritu));
    EXPECT_EQ(window.focus(), kSlotGZeikbn);
  }
};

TEST_F(Entry, ReturnMovesAlongNameSymbolRateToTheUpdateButton) {
  // 300 is not stored, yet the lookup still moves the focus on to the name, so a new record can be
  // keyed in.
  look_up(300);
  EXPECT_EQ(window.focus(), kSlotGZeinam);
  window.clear_calls();
  window.press_return(kSlotGZeinam);
  EXPECT_EQ(window.focus(), kSlotGZeinams);
  window.press_return(kSlotGZeinams);
  EXPECT_EQ(window.focus(), kSlotGZeiritu);
  window.press_return(kSlotGZeiritu);
  EXPECT_EQ(window.focus(), kSlotBUpd);
  EXPECT_THAT(window.calls(), ElementsAre("SetFocus G-ZEINAMS", "SetFocus G-ZEIRITU", "SetFocus B-UPD"));
}

TEST_F(Entry, UpdateOfANewCodeAddsARecordWithTheBytesOfTheLastRead) {
  look_up(102);  // leaves record 0102, reserved bytes included, in the buffer
  // This lookup finds nothing and must leave the buffer alone; that is how the new record 0300
  // ends up with the reserved bytes of 0102.
  look_up(300);
  enter(cp932("免税売上"), cp932("免"), 0);
  window.clear_calls();
  // Nine calls: four reads of the fields, four that clear them and one for the focus. The reads
  // must come first, or the cleared values would be stored.
  EXPECT_EQ(window.click(kSlotBUpd), 9);
  EXPECT_THAT(window.calls(),
              ElementsAre("PicGetNumeric G-ZEIKBN", "EditGetText G-ZEINAM", "EditGetText G-ZEINAMS",
                          "PicGetNumeric G-ZEIRITU", "PicSetAlphanumeric G-ZEIKBN", "EditSetText G-ZEINAM",
                          "EditSetText G-ZEINAMS", "PicSetAlphanumeric G-ZEIRITU", "SetFocus G-ZEIKBN"));
  expect_cleared();
  EXPECT_EQ(read_master(kMasterPath).at("0300"),
            master_record("0300", cp932("免税売上"), "00000", cp932("免"), kReservedA));
}

TEST_F(Entry, UpdateOfAStoredCodeReplacesItAndKeepsItsReservedBytes) {
  // Puts the other record's reserved bytes in the buffer first, so the check on 0102 would fail if
  // they lingered.
  look_up(200);
  look_up(102);
  enter("CHANGED", "C", 1234);
  window.click(kSlotBUpd);
  const auto master = read_master(kMasterPath);
  EXPECT_EQ(master.at("0102"), master_record("0102", "CHANGED", "01234", "C", kReservedA));
  EXPECT_EQ(master.at("0200"), master_record("0200", "OTHER", "00300", "O", kReservedB));
  expect_cleared();
}

TEST_F(Entry, UpdateWorksOnTheCodeInTheFieldNotTheOneLookedUp) {
  look_up(102);
  type_code(200);  // no Return
  window.click(kSlotBUpd);
  const auto master = read_master(kMasterPath);
  EXPECT_EQ(master.at("0102"), master_record("0102", cp932("課税売上"), "00500", cp932("課"), kReservedA));
  // Name, rate and symbol are those still displayed from 0102, but the reserved bytes are those of
  // 0200. They must come from the record being replaced, not from the last lookup.
  EXPECT_EQ(master.at("0200"), master_record("0200", cp932("課税売上"), "00500", cp932("課"), kReservedB));
}

TEST_F(Entry, UpdateWithZeroInTheCodeFieldStoresCodeZero) {
  // The code field is never filled; it is read as zero and becomes the key 0000. The 24 bytes
  // compared are the code and the name padded to 20.
  window.type_text(kSlotGZeinam, "ZERO");
  window.click(kSlotBUpd);
  EXPECT_EQ(read_master(kMasterPath).at("0000").substr(0, 24), "0000ZERO                ");
}

TEST_F(Entry, FieldsAreCutToTheRecordWithoutSplittingACharacter) {
  struct Case {
    const char* what;
    std::string name;
    std::string symbol;
    std::int64_t rate_ten_thousandths;
    std::string stored_name;
    std::string stored_symbol;
    std::string stored_rate;
  };
  // Rates are in ten-thousandths and lose their last two digits: 123456 becomes 01234 and 50
  // becomes 00000. In the double-byte row, A and nine characters fill 19 bytes; the tenth would
  // need bytes 20 and 21, so byte 20 is stored as a space.
  const Case cases[] = {
      {"empty fields", "", "", 0, "", "", "00000"},
      {"long name keeps 20 bytes", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "XYZ", 999'9900, "ABCDEFGHIJKLMNOPQRST", "XY",
       "99999"},
      {"rate cut, not rounded", "N", "S", 12'3456, "N", "S", "01234"},
      {"a third fraction digit is dropped", "N", "S", 50, "N", "S", "00000"},
      {"double-byte at byte 20 becomes a space", cp932("A一二三四五六七八九十"), cp932("課"), 0,
       cp932("A一二三四五六七八九"), cp932("課"), "00000"},
      {"symbol keeps one double-byte character", "N", cp932("課税"), 0, "N", cp932("課"), "00000"},
      {"half a symbol becomes a space", "N", cp932("A課"), 0, "N", "A", "00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first row adds code 500 and the later rows replace it. All three fields are typed again
    // in each row, so nothing shown by the lookup reaches the next result.
    look_up(500);
    window.type_text(kSlotGZeinam, c.name);
    window.type_text(kSlotGZeinams, c.symbol);
    window.type_number(kSlotGZeiritu, c.rate_ten_thousandths);
    window.click(kSlotBUpd);
    // Stops at byte 31 to leave out the reserved bytes, which these rows are not about.
    EXPECT_EQ(read_master(kMasterPath).at("0500").substr(0, 31),
              master_record("0500", c.stored_name, c.stored_rate, c.stored_symbol).substr(0, 31));
  }
}

TEST_F(Entry, DeleteRemovesAStoredCodeAndIgnoresAMissingOne) {
  look_up(102);
  window.clear_calls();
  EXPECT_EQ(window.click(kSlotBDel), 6);
  EXPECT_THAT(window.calls(),
              ElementsAre("PicGetNumeric G-ZEIKBN", "PicSetAlphanumeric G-ZEIKBN", "EditSetText G-ZEINAM",
                          "EditSetText G-ZEINAMS", "PicSetAlphanumeric G-ZEIRITU", "SetFocus G-ZEIKBN"));
  expect_cleared();
  EXPECT_EQ(read_master(kMasterPath).count("0102"), 0U);

  // The code is not stored, so nothing is removed, but the form is cleared just the same. The one
  // record left is 0200.
  look_up(4711);
  window.click(kSlotBDel);
  expect_cleared();
  EXPECT_EQ(read_master(kMasterPath).size(), 1U);
}

}  // namespace
}  // namespace rlz::testing
