#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/lang/runtime_messages.h"
#include "support/program_fixture.h"

namespace rlz::testing {
namespace {

using ::testing::ElementsAre;
using namespace procedures;

class EntryPoint : public ProgramFixture {};

TEST_F(EntryPoint, TheFirstMessageSetsTheProgramUpWhateverItIs) {
  EXPECT_FALSE(program.initialised);
  EXPECT_EQ(window.deliver(0, 0, 4711, 0), 0);  // not a message the program knows
  EXPECT_TRUE(program.initialised);
  // The areas are bound under their names: another module binding them gets the same bytes.
  auto handle_table = runtime.bind_shared_area("HANDLE-TABLE-RLZ630", 64);
  window.deliver(0x77, 3, forms::kMessageRegister, 0);
  EXPECT_EQ(handle_table[12], '\x77');
}

TEST_F(EntryPoint, TheWorkstationsSettingsChooseWhereTheMasterLies) {
  window.deliver(0, 0, 4711, 0);
  const char selector = runtime.bind_shared_area("SYSTEM-WORK-COMMON-EXT-AREA", 129)[0];
  EXPECT_EQ(selector, masters_on_server() ? '1' : '\0');
  window.open_form();
  EXPECT_FALSE(window.closed());
  EXPECT_EQ(std::filesystem::exists(kMasterPath), !masters_on_server());
  EXPECT_FALSE(std::filesystem::exists("DATA/S0000ZR.DAT,BTRV"));
}

TEST_F(EntryPoint, OpensTheFormWithTheFocusInTheCodeField) {
  EXPECT_EQ(window.open_form(), 0);
  EXPECT_EQ(window.focus(), kSlotGZeikbn);
  EXPECT_THAT(window.calls(), ElementsAre("SetFocus G-ZEIKBN"));
}

struct RouteCase {
  std::size_t slot;
  std::int32_t event;
  std::vector<std::string> calls;  // empty: no procedure runs
};

TEST_F(EntryPoint, EachControlEventReachesExactlyItsProcedure) {
  window.open_form();
  const RouteCase cases[] = {
      {kSlotGZeinam, forms::kEventEditReturn, {"SetFocus G-ZEINAMS"}},
      {kSlotGZeinams, forms::kEventEditReturn, {"SetFocus G-ZEIRITU"}},
      {kSlotGZeiritu, forms::kEventPictureReturn, {"SetFocus B-UPD"}},
      {kSlotGZeikbn, forms::kEventPictureReturn, {"PicGetNumeric G-ZEIKBN", "SetFocus G-ZEIKBN"}},
      {kSlotBNext, forms::kEventClick, {"PicGetNumeric G-ZEIKBN"}},
      {kSlotBBack, forms::kEventClick, {"PicGetNumeric G-ZEIKBN"}},
      // Wrong event codes for a listed control call nothing.
      {kSlotGZeikbn, forms::kEventClick, {}},
      {kSlotGZeinam, forms::kEventPictureReturn, {}},
      {kSlotBUpd, forms::kEventEditReturn, {}},
      // Labels and the form have no procedure.
      {6, forms::kEventClick, {}},
      {7, forms::kEventClick, {}},
      {8, forms::kEventClick, {}},
      {9, forms::kEventClick, {}},
      {14, forms::kEventClick, {}},
      {kSlotForm, forms::kEventClick, {}},
  };
  for (const auto& c : cases) {
    window.clear_calls();
    const std::int32_t result = window.deliver(window.handle_of(c.slot), 0, forms::kMessageControlEvent, c.event);
    EXPECT_EQ(window.calls(), c.calls) << "slot " << c.slot << " event " << c.event;
    // The result is that of the last call the procedure made (the window numbers its calls).
    EXPECT_EQ(result, static_cast<std::int32_t>(c.calls.size())) << "slot " << c.slot;
  }
}

TEST_F(EntryPoint, OtherMessagesAndUnknownHandlesDoNothing) {
  window.open_form();
  window.clear_calls();
  EXPECT_EQ(window.deliver(window.handle_of(kSlotBNext), 0, 1026, forms::kEventClick), 0);
  EXPECT_EQ(window.deliver(0x999999, 0, forms::kMessageControlEvent, forms::kEventClick), 0);
  EXPECT_EQ(window.deliver(0, 0, forms::kMessageFormStart, 0), 0);
  EXPECT_TRUE(window.calls().empty());
}

TEST_F(EntryPoint, ARegistrationReplacesTheSlotsEarlierHandle) {
  window.open_form();
  const forms::ControlHandle next = window.handle_of(kSlotBNext);
  // The next button's slot now holds the end button's handle: clicks on it end the window...
  EXPECT_EQ(window.deliver(window.handle_of(kSlotBEnd), kSlotBNext, forms::kMessageRegister, 0), 0);
  window.clear_calls();
  window.deliver(next, 0, forms::kMessageControlEvent, forms::kEventClick);
  EXPECT_TRUE(window.calls().empty()) << "the earlier handle is no longer dispatched";
  // ...and the handle held by two slots goes to the first slot in dispatch order: next before end.
  window.click(kSlotBEnd);
  EXPECT_THAT(window.calls(), ElementsAre("PicGetNumeric G-ZEIKBN"));
  EXPECT_FALSE(window.closed());
}

TEST_F(EntryPoint, ARegistrationOutsideTheTableIsReportedAndStoresNothing) {
  window.open_form();
  std::vector<std::string> messages;
  lang::ScopedMessageListener listener([&](std::string_view message) { messages.emplace_back(message); });
  const auto table = runtime.bind_shared_area("HANDLE-TABLE-RLZ630", 64);
  const std::string before(table.begin(), table.end());
  EXPECT_EQ(window.deliver(0x1234, 16, forms::kMessageRegister, 0), 0);
  EXPECT_EQ(window.deliver(0x1234, -1, forms::kMessageRegister, 0), 0);
  EXPECT_EQ(std::string(table.begin(), table.end()), before);
  EXPECT_THAT(messages, ElementsAre("subscript out of range: HANDLE-SLOT offset 16, bounds 0 to 15",
                                    "subscript out of range: HANDLE-SLOT offset -1, bounds 0 to 15"));
}

// A procedure that is running when a second message arrives: the second call has marks of its
// own, so the same procedure may run in it.
TEST_F(EntryPoint, AMessageDuringAProcedureGetsItsOwnCall) {
  window.open_form();
  lang::ActivationMarks outer;
  lang::Activation running(outer, "B-NEXT-CLICK");
  program.event_marks = &outer;
  window.click(kSlotBNext);
  EXPECT_EQ(program.event_marks, &outer) << "the outer call's marks are back";
  EXPECT_TRUE(outer.is_active("B-NEXT-CLICK"));
}

}  // namespace
}  // namespace rlz::testing
