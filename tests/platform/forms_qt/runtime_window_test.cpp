/*
 * Checks what the user sees of an open form (place, size, colours, fonts, focus, message boxes)
 * and how closing it ends the event loop. Tests on the opened fixture start with an active window,
 * while the font, listener and opening tests call open_form() themselves because they set
 * something up before it. Tests that act inside the event loop queue the action with a zero timer
 * first, since run_event_loop() does not return until the form is closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <string>

#include "platform/forms/qt/form_builder.h"
#include "platform/forms_qt/loop_guard.h"
#include "platform/forms_qt/recording_entry_point.h"
#include "platform/forms_qt/test_form.h"
#include "platform/lang/runtime_messages.h"

namespace rlz::forms::test {
namespace {

using Window = OpenTestForm;

TEST_F(Window, StandsWhereTheDefinitionPutsItWithItsOuterSize) {
  const QWidget& window = *runtime_.window();
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("試験フォーム"));
  // frameGeometry() includes the title bar and borders that the window system adds, so 320 by 200
  // is the outer size and not that of the client area.
  EXPECT_EQ(window.frameGeometry(), QRect(10, 12, 320, 200));
}

TEST_F(Window, CanBeMinimisedButNeitherMaximisedNorResized) {
  const QWidget& window = *runtime_.window();
  // Equal minimum and maximum sizes are what keeps the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.size());
  EXPECT_EQ(window.maximumSize(), window.size());
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(Window, IsGreyWithWhiteControls) {
  EXPECT_EQ(runtime_.window()->palette().color(QPalette::Window), QColor(192, 192, 192));
  for (const std::size_t slot : {kCodeSlot, kNameSlot, kOkSlot, kLabelSlot}) {
    SCOPED_TRACE(slot);
    // Both roles matter: Qt paints the inside of an entry field with Base, and the background of a
    // label with Window.
    const QPalette palette = runtime_.control(slot)->palette();
    EXPECT_EQ(palette.color(QPalette::Base), Qt::white);
    EXPECT_EQ(palette.color(QPalette::Window), Qt::white);
  }
}

TEST_F(Window, ShowsEveryControlButTheHiddenOneAndTheOneBelowItsArea) {
  for (std::size_t slot = 1; slot <= kTestControls; ++slot) {
    SCOPED_TRACE(slot);
    const QWidget* control = runtime_.control(slot);
    ASSERT_NE(control, nullptr);
    // isVisible() stays true for a control placed outside its parent. The label at y = 400 in a
    // window 200 high is told apart by its empty visible region.
    const bool shows = control->isVisible() && !control->visibleRegion().isEmpty();
    EXPECT_EQ(shows, slot != kHiddenSlot && slot != kBelowSlot);
  }
  EXPECT_FALSE(runtime_.control(kHiddenSlot)->isVisible()) << "hidden, not merely out of sight";
  // Slot 11 is one past the last control and must give null.
  EXPECT_EQ(runtime_.control(kTestControls + 1), nullptr);
}

TEST_F(Window, MovesTheFocusWhereTheProgramAsks) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(runtime_.window()));
  EXPECT_EQ(runtime_.set_focus(handle_of(kRateSlot)), QtFormsRuntime::kDone);
  EXPECT_EQ(QApplication::focusWidget(), runtime_.control(kRateSlot));
  runtime_.set_focus(handle_of(kNameSlot));
  EXPECT_EQ(QApplication::focusWidget(), runtime_.control(kNameSlot));
}

struct FontCase {
  const char* name;
  const char* family;
  const char* shown_in;
};

// The family has to reach the base constructor, because the runtime receives the form definition
// there.
class ControlFont : public TestForm, public ::testing::WithParamInterface<FontCase> {
 protected:
  ControlFont() : TestForm(GetParam().family) {}
};

TEST_P(ControlFont, IsTheDefinitionsOrItsSubstituteWhenNotInstalled) {
  runtime_.open_form();
  const QFont font = runtime_.control(kNameSlot)->font();
  // QFont::family() gives the name that was asked for, QFontInfo the font really used. A
  // substitute may therefore change only the second.
  EXPECT_EQ(font.family(), QString::fromUtf8(GetParam().family));
  EXPECT_EQ(font.pixelSize(), 12);
  EXPECT_EQ(QFontInfo(font).family(), GetParam().shown_in);
}

INSTANTIATE_TEST_SUITE_P(Families, ControlFont,
                         ::testing::Values(FontCase{"NotInstalled", kTestFontFamily, kSubstituteFontFamily},
                                           FontCase{"Installed", "IPAGothic", "IPAGothic"}),
                         [](const auto& info) { return std::string(info.param.name); });

QList<QMessageBox*> message_boxes(const QWidget& window) { return window.findChildren<QMessageBox*>(); }

using Listener = TestForm;

TEST_F(Listener, TakesRunTimeMessagesOnlyWhileTheWindowIsUp) {
  int elsewhere = 0;
  // Installed before the form opens, so the window's own listener takes over from it and has to
  // give way to it again on closing.
  const lang::ScopedMessageListener outer([&](std::string_view) { ++elsewhere; });
  runtime_.open_form();
  lang::report_runtime_message("while up");
  EXPECT_EQ(elsewhere, 0);
  runtime_.close_myself(handle_of(0));
  lang::report_runtime_message("after closing");
  EXPECT_EQ(elsewhere, 1);
  // The box from the first message is still a child of the closed window. A count of 1 shows that
  // the second message added none.
  EXPECT_EQ(message_boxes(*runtime_.window()).size(), 1);
}

TEST_F(Window, ClosesWhenTheProgramClosesIt) {
  EXPECT_EQ(runtime_.close_myself(handle_of(0)), QtFormsRuntime::kDone);
  EXPECT_FALSE(runtime_.window()->isVisible());
}

TEST_F(Window, EndsTheEventLoopWhenItClosesEvenWithAMessageBoxUp) {
  lang::report_runtime_message("still up");
  // A direct call would close the form before the loop starts; the timer fires once the loop is
  // running.
  QTimer::singleShot(0, [this] { runtime_.close_myself(handle_of(0)); });
  const LoopGuard guard;
  EXPECT_EQ(runtime_.run_event_loop(), QtFormsRuntime::kExitCode);
}

TEST_F(Window, KeepsTheEventLoopRunningWhenAMessageBoxIsClosed) {
  lang::report_runtime_message("read me");
  bool running_after_the_box_closed = false;
  // The box closes in the first shot and the form in the second. If closing the box ended the
  // loop, the second shot would not run and the flag would stay false.
  QTimer::singleShot(0, [this] { message_boxes(*runtime_.window()).front()->close(); });
  QTimer::singleShot(0, [&] {
    running_after_the_box_closed = true;
    runtime_.close_myself(handle_of(0));
  });
  const LoopGuard guard;
  EXPECT_EQ(runtime_.run_event_loop(), QtFormsRuntime::kExitCode);
  EXPECT_TRUE(running_after_the_box_closed);
}

using Opening = TestForm;

TEST_F(Opening, ThatClosesTheFormLeavesNoEventLoopToWaitIn) {
  // The form closes while open_form() is still running, before there is a loop to end.
  // run_event_loop() must then return at once and not wait for a close that has already happened.
  react_with([this](const RecordedCall& call) {
    if (call.message == kMessageFormOpened) runtime_.close_myself(call.handle);
  });
  runtime_.open_form();
  const LoopGuard guard;
  EXPECT_EQ(runtime_.run_event_loop(), QtFormsRuntime::kExitCode);
  EXPECT_FALSE(runtime_.window()->isVisible());
}

}  // namespace
}  // namespace rlz::forms::test
