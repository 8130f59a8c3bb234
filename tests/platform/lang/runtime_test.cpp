/*
 * Exercises the runtime's basic services directly, with no program on top. The Runtime tests go
 * through start, binding, events and stop on a runtime of their own, while the message tests catch
 * text with a scoped listener. Errors come in two kinds: a subscript outside its bounds is
 * reported and returned as false, whereas a size mismatch or a recursive call ends the process
 * with code 1. The second kind is therefore checked in death tests, which run the failing
 * statement in a child process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lang/activation.h"
#include "platform/lang/range_check.h"
#include "platform/lang/runtime.h"
#include "platform/lang/runtime_messages.h"

namespace rlz::lang {
namespace {

using ::testing::ElementsAre;

// Logs the runtime's callbacks in order, so that a missing, repeated or misplaced call shows up in
// a comparison.
class RecordingFile final : public RuntimeFile {
 public:
  void end_event() override { events.push_back("end_event"); }
  void close_at_stop() override { events.push_back("close_at_stop"); }
  std::vector<std::string> events;
};

TEST(Runtime, InitialisesOnlyWhenStartedAndAskedForNoOption) {
  Runtime runtime;
  EXPECT_NE(runtime.initialise({}), 0) << "not started";
  runtime.start();
  OptionBlock options;
  // A single non-zero option field is enough for a refusal. The refusal does not spoil the
  // runtime: the next call, without options, succeeds.
  options.fields[3] = 1;
  EXPECT_NE(runtime.initialise(options), 0);
  EXPECT_EQ(runtime.initialise({}), 0);
}

TEST(Runtime, SharedAreasAreBoundByNameAndStartAsZeroBytes) {
  Runtime runtime;
  auto first = runtime.bind_shared_area("SYSTEM-WORK-COMMON-EXT-AREA", 129);
  ASSERT_EQ(first.size(), 129U);
  EXPECT_EQ(std::count(first.begin(), first.end(), '\0'), 129);
  first[0] = '1';
  auto again = runtime.bind_shared_area("SYSTEM-WORK-COMMON-EXT-AREA", 129);
  // The same address means the '1' written through the first binding is visible through the
  // second; the area with the other name has storage of its own and still starts at zero.
  EXPECT_EQ(again.data(), first.data());
  auto other = runtime.bind_shared_area("SYSTEM-WORK-COMMON-EXT2-AREA", 1);
  EXPECT_NE(other.data(), first.data());
  EXPECT_EQ(other[0], '\0');
}

TEST(RuntimeDeathTest, BindingAKnownAreaWithAnotherSizeEndsTheRun) {
  Runtime runtime;
  runtime.bind_shared_area("AREA", 4);
  // The first binding fixes the size at 4 bytes, so asking for 8 under the same name cannot be
  // served from it.
  EXPECT_EXIT(runtime.bind_shared_area("AREA", 8), ::testing::ExitedWithCode(1), "shared area AREA");
}

TEST(Runtime, RegisteredFilesAreCommittedAtEachEventAndClosedAtStop) {
  Runtime runtime;
  RecordingFile kept;
  RecordingFile dropped;
  runtime.register_file(kept);
  runtime.register_file(kept);  // registering twice changes nothing
  runtime.register_file(dropped);
  runtime.unregister_file(dropped);
  runtime.end_event();
  runtime.stop();
  // One entry of each kind shows that the double registration was not counted twice and that stop
  // does not commit once more.
  EXPECT_THAT(kept.events, ElementsAre("end_event", "close_at_stop"));
  EXPECT_TRUE(dropped.events.empty());
}

TEST(RuntimeMessages, GoToTheListenerWhileItIsInstalled) {
  std::vector<std::string> shown;
  {
    // The braces end the listener's life, so the later message must not reach the vector.
    ScopedMessageListener listener([&](std::string_view message) { shown.emplace_back(message); });
    report_runtime_message("first");
  }
  report_runtime_message("after the window");
  EXPECT_THAT(shown, ElementsAre("first"));
}

TEST(RangeCheck, NamesTheItemTheOffsetAndTheBounds) {
  std::vector<std::string> shown;
  ScopedMessageListener listener([&](std::string_view message) { shown.emplace_back(message); });
  // Both bounds are inclusive: 0 and 15 pass silently, while 16 and -1 return false and add one
  // message apiece.
  EXPECT_TRUE(subscript_in_range("HANDLE-SLOT", 15, 0, 15));
  EXPECT_TRUE(subscript_in_range("HANDLE-SLOT", 0, 0, 15));
  EXPECT_FALSE(subscript_in_range("HANDLE-SLOT", 16, 0, 15));
  EXPECT_FALSE(subscript_in_range("HANDLE-SLOT", -1, 0, 15));
  EXPECT_THAT(shown, ElementsAre("subscript out of range: HANDLE-SLOT offset 16, bounds 0 to 15",
                                 "subscript out of range: HANDLE-SLOT offset -1, bounds 0 to 15"));
}

TEST(Activation, MarksAProcedureOnlyWhileItRuns) {
  ActivationMarks marks;
  {
    Activation outer(marks, "B-NEXT-CLICK");
    // Different names may be active together. Both marks are cleared by the destructors at the
    // closing brace.
    Activation inner(marks, "READ-NEXT");
    EXPECT_TRUE(marks.is_active("B-NEXT-CLICK"));
    EXPECT_TRUE(marks.is_active("READ-NEXT"));
  }
  EXPECT_FALSE(marks.is_active("B-NEXT-CLICK"));
  Activation again(marks, "B-NEXT-CLICK");  // not a recursion: the first one has returned
}

TEST(ActivationDeathTest, EnteringAnActiveProcedureEndsTheRun) {
  ActivationMarks marks;
  Activation outer(marks, "DISPLAY-DATA");
  EXPECT_EXIT(Activation inner(marks, "DISPLAY-DATA"), ::testing::ExitedWithCode(1),
              "recursive call of active procedure DISPLAY-DATA");
}

}  // namespace
}  // namespace rlz::lang
