/*
 * Steps through the master with the next and back buttons. A step starts from the number in the
 * code field, which need not be stored, and goes to the nearest stored code in that direction;
 * with none there, the form stays as it is. The tests write a master, open the form, set a
 * starting code and then compare the code, the texts or the recorded window calls.
 */
#include <gmock/gmock.h>

#include <vector>

#include "support/program_fixture.h"

namespace rlz::testing {
namespace {

using ::testing::ElementsAre;
using namespace procedures;

class Browsing : public ProgramFixture {
 protected:
  void open_with(const std::vector<std::string>& codes) {
    std::vector<std::string> records;
    // The code is repeated in the name, so the name field reveals which record was read.
    for (const auto& code : codes) records.push_back(master_record(code, "NAME " + code, "00500", "S"));
    write_master(kMasterPath, records);
    window.open_form();
  }

  // Clicks a button until the code shown stops changing; the codes visited, in order.
  std::vector<std::int64_t> walk(std::size_t button) {
    std::vector<std::int64_t> visited;
    // Ends only when a click leaves the code unchanged, as it does past either end. The starting
    // code is not part of the result.
    for (;;) {
      const auto before = shown_code();
      window.click(button);
      if (shown_code() == before) return visited;
      visited.push_back(shown_code());
    }
  }
};

TEST_F(Browsing, AnEmptyMasterHasNothingToStepTo) {
  open_with({});
  type_code(500);
  window.type_text(kSlotGZeinam, "UNSTORED");
  window.click(kSlotBNext);
  window.click(kSlotBBack);
  EXPECT_EQ(shown_code(), 500);
  EXPECT_EQ(window.text(kSlotGZeinam), "UNSTORED");
}

TEST_F(Browsing, ASuccessfulStepShowsTheNeighbourAndLeavesTheFocus) {
  open_with({"0100", "0200", "0300"});
  window.type_text(kSlotGZeinam, "UNSTORED");
  type_code(150);  // not in the master
  window.clear_calls();
  // The window numbers its calls and a click returns the last number, so 11 matches the eleven
  // calls listed below.
  EXPECT_EQ(window.click(kSlotBNext), 11);
  EXPECT_THAT(window.calls(),
              ElementsAre("PicGetNumeric G-ZEIKBN", "PicSetNumeric G-ZEIKBN", "PicGetNumeric G-ZEIKBN",
                          "PicSetAlphanumeric G-ZEIKBN", "EditSetText G-ZEINAM", "EditSetText G-ZEINAMS",
                          "PicSetAlphanumeric G-ZEIRITU", "PicSetNumeric G-ZEIKBN", "EditSetText G-ZEINAM",
                          "EditSetText G-ZEINAMS", "PicSetNumeric G-ZEIRITU"));
  EXPECT_EQ(shown_code(), 200);
  EXPECT_EQ(window.text(kSlotGZeinam), "NAME 0200");
  EXPECT_EQ(window.focus(), kSlotGZeikbn) << "where the form's opening put it";

  type_code(250);
  window.click(kSlotBBack);
  EXPECT_EQ(shown_code(), 200);
}

TEST_F(Browsing, NothingHappensPastEitherEnd) {
  open_with({"0100", "0200"});
  look_up(200);
  window.type_text(kSlotGZeinam, "UNSTORED");
  window.clear_calls();
  window.click(kSlotBNext);
  // The code is read, but no setter follows, which is why the typed name survives.
  EXPECT_THAT(window.calls(), ElementsAre("PicGetNumeric G-ZEIKBN"));
  EXPECT_EQ(window.text(kSlotGZeinam), "UNSTORED");
  look_up(100);
  window.click(kSlotBBack);
  EXPECT_EQ(shown_code(), 100);
}

TEST_F(Browsing, AFullWalkVisitsEveryCodeOnceAndZeroOnlyBackwards) {
  open_with({"0000", "0001", "0150", "4711", "9998", "9999"});
  type_code(0);
  EXPECT_EQ(walk(kSlotBNext), (std::vector<std::int64_t>{1, 150, 4711, 9998, 9999}));
  // Starts at 9999, where the forward walk stopped, so 9998 comes first. Code 0 appears only here
  // because the forward walk started on it.
  EXPECT_EQ(walk(kSlotBBack), (std::vector<std::int64_t>{9998, 4711, 150, 1, 0}));
  EXPECT_EQ(window.text(kSlotGZeinam), "NAME 0000");
}

TEST_F(Browsing, StepsFollowRecordsThatOtherEventsChanged) {
  open_with({"0100", "0200", "0300"});
  look_up(200);
  window.click(kSlotBDel);
  // Deleting clears the form, so a starting code has to be typed again. From 100 the next code is
  // now 300, as 200 is gone.
  type_code(100);
  window.click(kSlotBNext);
  EXPECT_EQ(shown_code(), 300);
}

}  // namespace
}  // namespace rlz::testing
