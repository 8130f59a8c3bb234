/*
 * Presses return in the form's code field and checks the window calls, the fields shown and the
 * focus. The fixture writes two records, opens the form and drops the calls that opening recorded,
 * so the call lists start with the test's own input. A stored code fills the fields, a missing one
 * blanks them, and zero leaves them alone.
 */
#include <gmock/gmock.h>

#include "support/cp932.h"
#include "support/program_fixture.h"

namespace rlz::testing {
namespace {

using ::testing::ElementsAre;
using namespace procedures;

class LookUp : public ProgramFixture {
 protected:
  LookUp() {
    write_master(kMasterPath, {master_record("0102", cp932("課税売上　標準"), "00500", cp932("課")),
                               master_record("0103", "ZERO RATE", "00012", "Z")});
    window.open_form();
    window.clear_calls();
  }
};

TEST_F(LookUp, ReturnOnAStoredCodeShowsTheRecordAndMovesToTheName) {
  type_code(102);
  EXPECT_EQ(window.press_return(kSlotGZeikbn), 11) << "the result of the last SetFocus";
  // Order and count both matter: each of the four fields is written twice, the later write
  // deciding what shows, and SetFocus is the eleventh call, matching the result above.
  EXPECT_THAT(window.calls(),
              ElementsAre("PicGetNumeric G-ZEIKBN", "PicGetNumeric G-ZEIKBN", "PicSetAlphanumeric G-ZEIKBN",
                          "EditSetText G-ZEINAM", "EditSetText G-ZEINAMS", "PicSetAlphanumeric G-ZEIRITU",
                          "PicSetNumeric G-ZEIKBN", "EditSetText G-ZEINAM", "EditSetText G-ZEINAMS",
                          "PicSetNumeric G-ZEIRITU", "SetFocus G-ZEINAM"));
  EXPECT_EQ(shown_code(), 102);
  EXPECT_EQ(window.text(kSlotGZeinam), cp932("課税売上　標準"));
  EXPECT_EQ(window.text(kSlotGZeinams), cp932("課"));
  EXPECT_EQ(window.number(kSlotGZeiritu), forms::NumericValue::from_scaled(50000)) << "5.00 as 5.0000";
  EXPECT_EQ(window.focus(), kSlotGZeinam);
}

TEST_F(LookUp, TheCodeIsTheIntegerPartModuloTenThousand) {
  // With four decimals this is -90103.9999: the fraction goes, 90103 modulo 10000 leaves 103 and
  // the sign is dropped, so record 0103 is found.
  window.type_number(kSlotGZeikbn, -(90103 * forms::NumericValue::kScale + 9999));
  window.press_return(kSlotGZeikbn);
  EXPECT_EQ(window.number(kSlotGZeikbn), forms::NumericValue::from_scaled(103 * forms::NumericValue::kScale))
      << "shown again as a positive whole code";
  EXPECT_EQ(window.text(kSlotGZeinam), "ZERO RATE");
  EXPECT_EQ(window.number(kSlotGZeiritu), forms::NumericValue::from_scaled(1200)) << "0.12";
}

TEST_F(LookUp, AMissingCodeClearsTheFieldsAndStillMovesToTheName) {
  // Fills the fields first, so that the blanks below prove a clearing.
  look_up(102);
  look_up(4711);
  EXPECT_EQ(shown_code(), 4711);
  EXPECT_EQ(window.text(kSlotGZeinam), "");
  EXPECT_EQ(window.text(kSlotGZeinams), "");
  EXPECT_FALSE(window.number(kSlotGZeiritu)) << "blank, not zero";
  EXPECT_EQ(window.focus(), kSlotGZeinam);
}

TEST_F(LookUp, ReturnOnZeroOnlyKeepsTheFocusInTheCodeField) {
  look_up(102);
  window.clear_calls();
  type_code(0);
  EXPECT_EQ(window.press_return(kSlotGZeikbn), 2);
  EXPECT_THAT(window.calls(), ElementsAre("PicGetNumeric G-ZEIKBN", "SetFocus G-ZEIKBN"));
  EXPECT_EQ(window.text(kSlotGZeinam), cp932("課税売上　標準")) << "the other fields keep what they show";
  EXPECT_EQ(window.focus(), kSlotGZeikbn);
  // A fraction alone is not zero: the code 0000 is looked up.
  window.type_number(kSlotGZeikbn, 5);
  // The 5 is scaled, 0.0005: not zero as a number, though its integer part gives code 0.
  window.press_return(kSlotGZeikbn);
  EXPECT_EQ(shown_code(), 0);
  EXPECT_EQ(window.focus(), kSlotGZeinam);
}

}  // namespace
}  // namespace rlz::testing
