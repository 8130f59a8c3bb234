/*
 * Sends real Qt key and mouse events to a form runtime and compares the calls that reach the
 * recording entry point with the expected ones. The recording is emptied when a fixture is built,
 * so in a test that opens the form itself, index 0 is the form's registration. The opened fixture
 * already holds the registration and start calls, so its event tests note the size of the
 * recording first and look at what was added after it. The last test works the other way round and
 * calls the runtime with unsuitable handles.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <set>
#include <vector>

#include "platform/forms_qt/recording_entry_point.h"
#include "platform/forms_qt/test_form.h"

namespace rlz::forms::test {
namespace {

// Returns a copy, so later events that grow the recording do not disturb the result. With 14 calls
// recorded and `first` = 13, the result holds just the last call. `first` must not exceed the
// recorded size.
std::vector<RecordedCall> calls_from(std::size_t first) {
  const auto& calls = recorded_calls();
  return {calls.begin() + static_cast<std::ptrdiff_t>(first), calls.end()};
}

using RegistrationAndStart = TestForm;

TEST_F(RegistrationAndStart, RegistersTheFormThenEveryControlBeforeOpenedThenStart) {
  runtime_.open_form();

  const auto& calls = recorded_calls();
  // Ten controls make 13 calls: slots 0 to 10 register at indexes 0 to 10, opened follows at 11
  // and start at 12. A shorter recording must stop the test here, because the lines below index up
  // to 12.
  ASSERT_EQ(calls.size(), kTestControls + 3);
  std::set<ControlHandle> handles;
  for (std::size_t slot = 0; slot <= kTestControls; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(calls[slot].message, kMessageRegister);
    EXPECT_EQ(calls[slot].slot, static_cast<std::int32_t>(slot));
    EXPECT_NE(calls[slot].handle, static_cast<ControlHandle>(slot)) << "a handle is not a slot number";
    handles.insert(calls[slot].handle);
  }
  EXPECT_EQ(handles.size(), kTestControls + 1) << "every handle differs";
  const ControlHandle form = calls[0].handle;
  EXPECT_EQ(calls[kTestControls + 1], (RecordedCall{form, 0, kMessageFormOpened, 0, 0}));
  EXPECT_EQ(calls[kTestControls + 2], (RecordedCall{form, 0, kMessageFormStart, 0, 0}));
}

TEST_F(RegistrationAndStart, TheFormIsShownWhenOpenedArrives) {
  bool shown_when_opened = false;
  // The visibility is sampled while the call runs. A check after open_form() would also pass if
  // the window were shown only after the message.
  react_with([&](const RecordedCall& call) {
    if (call.message == kMessageFormOpened) shown_when_opened = runtime_.window()->isVisible();
  });
  runtime_.open_form();
  EXPECT_TRUE(shown_when_opened);
}

using ControlEvents = OpenTestForm;

TEST_F(ControlEvents, CarryTheControlsHandleAndTheEventOfItsKind) {
  struct Case {
    const char* action;
    std::size_t slot;
    std::function<void(QWidget*)> act;
    std::int32_t event;
  };
  // The key is captured by value because the returned function runs long after this call has
  // ended.
  const auto key = [](Qt::Key pressed) { return [pressed](QWidget* widget) { QTest::keyClick(widget, pressed); }; };
  const auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); };
  const Case cases[] = {
      {"click on a button", kOkSlot, click, kEventClick},
      {"Return on a focused button", kOkSlot, key(Qt::Key_Return), kEventClick},
      {"Space on a focused button", kOkSlot, key(Qt::Key_Space), kEventClick},
      {"Return in a picture field", kCodeSlot, key(Qt::Key_Return), kEventPictureReturn},
      {"Enter in a picture field", kRateSlot, key(Qt::Key_Enter), kEventPictureReturn},
      {"Return in a text field", kNameSlot, key(Qt::Key_Return), kEventEditReturn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Taken anew for each case, since the previous one added a call. Comparing the whole tail also
    // catches a second call, such as one for the press and one for the release.
    const std::size_t first = recorded_calls().size();
    c.act(runtime_.control(c.slot));
    EXPECT_EQ(calls_from(first), (std::vector<RecordedCall>{{handle_of(c.slot), static_cast<std::int32_t>(c.slot),
                                                             kMessageControlEvent, c.event, 0}}));
  }
}

TEST_F(ControlEvents, TypingAndClickingALabelRaiseNothing) {
  const std::size_t first = recorded_calls().size();
  QTest::keyClicks(&line_edit(kCodeSlot), "12");
  QTest::keyClicks(&line_edit(kNameSlot), "ab");
  QTest::mouseClick(runtime_.control(kLabelSlot), Qt::LeftButton);
  EXPECT_TRUE(calls_from(first).empty());
}

TEST_F(ControlEvents, OneRaisedWhileACallIsRunningGetsACallOfItsOwn) {
  // The reaction acts on the click alone. The Return it sends makes a call with another event, so
  // the nesting stops after one level.
  react_with([this](const RecordedCall& call) {
    if (call.event == kEventClick) QTest::keyClick(&line_edit(kCodeSlot), Qt::Key_Return);
  });
  const std::size_t first = recorded_calls().size();
  QTest::mouseClick(&button(kOkSlot), Qt::LeftButton);
  // The click comes first because its call was already running when Return was pressed. The last
  // number is 0 for the outer call and 1 for the one raised inside it.
  EXPECT_EQ(calls_from(first),
            (std::vector<RecordedCall>{{handle_of(kOkSlot), kOkSlot, kMessageControlEvent, kEventClick, 0},
                                       {handle_of(kCodeSlot), kCodeSlot, kMessageControlEvent, kEventPictureReturn, 1}}));
}

using Handles = OpenTestForm;

TEST_F(Handles, AFunctionGivenAHandleOfAnotherKindOrNoneFailsAndChangesNothing) {
  line_edit(kCodeSlot).setText("0102");
  line_edit(kNameSlot).setText("name");
  // Both values serve as input to the setters and as output of the getters. A getter that wrote
  // before it failed would show in the comparisons at the end.
  TextValue text = TextValue::from("x");
  NumericValue number = NumericValue::from_scaled(5);
  struct Case {
    const char* call;
    std::function<std::int32_t()> run;
  };
  const Case cases[] = {
      {"text into a picture field", [&] { return runtime_.edit_set_text(handle_of(kCodeSlot), text); }},
      {"text from a label", [&] { return runtime_.edit_get_text(handle_of(kLabelSlot), text); }},
      {"number into a text field", [&] { return runtime_.pic_set_numeric(handle_of(kNameSlot), number); }},
      {"number from a button", [&] { return runtime_.pic_get_numeric(handle_of(kOkSlot), number); }},
      {"blank a text field as a picture", [&] { return runtime_.pic_set_alphanumeric(handle_of(kNameSlot), text); }},
      {"slot number as handle", [&] { return runtime_.pic_set_numeric(kCodeSlot, number); }},
      {"focus to no control", [&] { return runtime_.set_focus(kNameSlot); }},
      {"close by a control", [&] { return runtime_.close_myself(handle_of(kOkSlot)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.run(), QtFormsRuntime::kFailed);
  }
  EXPECT_EQ(line_edit(kCodeSlot).text(), "0102");
  EXPECT_EQ(line_edit(kNameSlot).text(), "name");
  EXPECT_EQ(text, TextValue::from("x"));
  EXPECT_EQ(number, NumericValue::from_scaled(5));
  // Still visible after close_myself() was given a button's handle, so the refused close had no
  // effect.
  EXPECT_TRUE(runtime_.window()->isVisible());
}

}  // namespace
}  // namespace rlz::forms::test
