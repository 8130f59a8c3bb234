/*
 * Checks what assistive software learns about the open test form: the role, name and caption of
 * its fields, the window's title and which controls are out of sight. The tests ask Qt for the
 * accessible interface of a control in runtime_ and compare its text, relations and state.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <string>

#include "platform/forms_qt/test_form.h"

namespace rlz::forms::test {
namespace {

using Accessibility = OpenTestForm;

QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

TEST_F(Accessibility, NamesEachFieldByItsCaptionAndLinksThem) {
  struct Case {
    std::size_t field;
    // Slots are counted from 1, which leaves 0 free to mean that there is no caption.
    std::size_t caption;  // 0: none
    const char* name;
  };
  const Case cases[] = {
      {kCodeSlot, kLabelSlot, "税区分"},
      {kNameSlot, kNameLabelSlot, "税区分名"},
      {kRateSlot, kRateLabelSlot, "税率"},
      {kSymbolSlot, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    QAccessibleInterface* field = accessible(runtime_.control(c.field));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), QString::fromUtf8(c.name));
    const auto labels = field->relations(QAccessible::Label);
    if (c.caption == 0) {
      EXPECT_TRUE(labels.isEmpty());
      continue;
    }
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), runtime_.control(c.caption));
    // The link has to hold from the caption's side too, leading back to the same field.
    const auto labelled = accessible(runtime_.control(c.caption))->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.front().first->object(), runtime_.control(c.field));
  }
}

TEST_F(Accessibility, ShowsTheFormAsAFrameNamedByItsTitle) {
  QAccessibleInterface* form = accessible(runtime_.window());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->role(), QAccessible::Window);
  EXPECT_EQ(form->text(QAccessible::Name), QString::fromUtf8("試験フォーム"));
  EXPECT_EQ(accessible(runtime_.control(kNameSlot))->parent(), form);
}

TEST_F(Accessibility, ReportsWhatCannotBeSeenAsInvisible) {
  for (std::size_t slot = 1; slot <= kTestControls; ++slot) {
    SCOPED_TRACE(slot);
    // The other controls are checked as well, so one wrongly reported as invisible also fails.
    const bool out_of_sight = slot == kHiddenSlot || slot == kBelowSlot;
    EXPECT_EQ(accessible(runtime_.control(slot))->state().invisible, out_of_sight);
  }
}

}  // namespace
}  // namespace rlz::forms::test
