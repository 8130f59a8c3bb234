#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/forms/qt/entry_field.h"
#include "platform/forms_qt/recording_entry_point.h"
#include "platform/forms_qt/test_form.h"

namespace rlz::forms {

std::ostream& operator<<(std::ostream& out, const EntryField::Contents& contents) {
  return out << '"' << contents.text.toStdString() << "\" selected " << contents.selection_start << '+'
             << contents.selection_length << " cursor " << contents.cursor;
}

namespace test {
namespace {

// What an input method does, as the Qt plugins of fcitx5 and ibus deliver it: to the field that
// has the focus when the text arrives.
struct Step {
  enum Kind {
    kPreedit,         // the composition shows `text`
    kCommit,          // `text` is committed (Return, or a commit asked for)
    kCommitTyping,    // `text` is committed as a key typed on begins a new composition of "う"
    kCancel,          // Escape, or Backspace to nothing: the composition shows nothing
    kCommitAndFocus,  // `text` committed as the focus moves to `slot` (fcitx5 on a focus change)
    kClick,           // the operator clicks `slot`
    kTypeDirectly,    // keys that reach the field without the input method
    kDeliverTo,       // `text` committed to `slot`, whether or not it has the focus
  };
  Kind kind;
  const char* text = "";
  std::size_t slot = 0;
};

class InputMethod : public OpenTestForm {
 protected:
  void SetUp() override {
    OpenTestForm::SetUp();
    runtime_.edit_set_text(handle_of(kSymbolSlot), TextValue::from("\x89\xDB"));  // 課
    runtime_.pic_set_numeric(handle_of(kCodeSlot), NumericValue::from_scaled(515 * NumericValue::kScale));
    runtime_.edit_set_text(handle_of(kNameSlot), TextValue::from("\x89\xDB\x90\xC5\x94\x84\x8F\xE3"));
    runtime_.set_focus(handle_of(kNameSlot));  // 課税売上, selected
  }

  static void send(QWidget* field, QInputMethodEvent& event) { QApplication::sendEvent(field, &event); }

  void run(const Step& step) {
    QWidget* focus = QApplication::focusWidget();
    const QString text = QString::fromUtf8(step.text);
    switch (step.kind) {
      case Step::kPreedit: {
        QInputMethodEvent event(text, {});
        send(focus, event);
        break;
      }
      case Step::kCancel: {
        QInputMethodEvent event;
        send(focus, event);
        break;
      }
      case Step::kCommit: commit(*focus, text); break;
      case Step::kCommitTyping: {
        QInputMethodEvent event(QString::fromUtf8("う"), {});
        event.setCommitString(text);
        send(focus, event);
        break;
      }
      case Step::kCommitAndFocus: {
        QInputMethodEvent event;
        event.setCommitString(text);
        send(focus, event);
        runtime_.control(step.slot)->setFocus(Qt::MouseFocusReason);
        break;
      }
      case Step::kClick: QTest::mouseClick(runtime_.control(step.slot), Qt::LeftButton); break;
      case Step::kTypeDirectly: type_text(*focus, text); break;
      case Step::kDeliverTo: {
        QInputMethodEvent event;
        event.setCommitString(text);
        send(runtime_.control(step.slot), event);
        break;
      }
    }
  }

  EntryField::Contents contents(std::size_t slot) const {
    return static_cast<const EntryField&>(line_edit(slot)).contents();
  }
};

struct CompositionCase {
  const char* name;
  std::vector<Step> steps;
  EntryField::Contents name_field;
  const char* symbol = "課";
  const char* code = "0515";
};

void PrintTo(const CompositionCase& c, std::ostream* out) { *out << c.name; }

const EntryField::Contents kUntouchedName{QString::fromUtf8("課税売上"), 0, 4, 4};
const EntryField::Contents kCommittedName{QString::fromUtf8("課税"), -1, 0, 2};

class Composition : public InputMethod, public ::testing::WithParamInterface<CompositionCase> {};

TEST_P(Composition, BelongsToTheFieldItBeganIn) {
  const CompositionCase& c = GetParam();
  for (const Step& step : c.steps) run(step);
  EXPECT_EQ(contents(kNameSlot), c.name_field);
  EXPECT_EQ(line_edit(kSymbolSlot).text(), QString::fromUtf8(c.symbol));
  EXPECT_EQ(line_edit(kCodeSlot).text(), QString::fromUtf8(c.code));
}

INSTANTIATE_TEST_SUITE_P(
    OverASelectedName, Composition,
    ::testing::Values(
        CompositionCase{"CancelGivesTheSelectedNameBack",
                        {{Step::kPreedit, "め"}, {Step::kPreedit, "めん"}, {Step::kCancel}},
                        kUntouchedName},
        CompositionCase{"CommitReplacesTheSelection",
                        {{Step::kPreedit, "かぜい"}, {Step::kPreedit, "課税"}, {Step::kCommit, "課税"}},
                        kCommittedName},
        CompositionCase{"CommitOfWhichNothingIsTakenGivesTheSelectedNameBack",
                        {{Step::kPreedit, "ゆーろ"}, {Step::kCommit, "€"}},
                        kUntouchedName},
        // ibus offers cancelled text again when a commit is asked for (the program's Return)
        CompositionCase{"CancelledTextCommittedLaterIsNotStored",
                        {{Step::kPreedit, "めんぜい"}, {Step::kCancel}, {Step::kCommit, "めんぜい"}},
                        kUntouchedName},
        // mozc commits a conversion when a key typed on begins the next one
        CompositionCase{"CancelAfterTypingOnKeepsWhatWasCommitted",
                        {{Step::kPreedit, "課税"}, {Step::kCommitTyping, "課税"}, {Step::kCancel}},
                        kCommittedName},
        CompositionCase{"KeyTypedAfterACancelIsTaken",
                        {{Step::kPreedit, "め"}, {Step::kCancel}, {Step::kTypeDirectly, "A"}},
                        {"A", -1, 0, 1}},
        // ibus commits (a part of) the composition again after the focus has moved
        CompositionCase{"ClickElsewhereCommitsIntoTheNameAndALaterCommitInTheSymbolIsNotStored",
                        {{Step::kPreedit, "課税"}, {Step::kClick, "", kSymbolSlot}, {Step::kCommit, "課"}},
                        kCommittedName},
        CompositionCase{"CommitOnAFocusChangeAndALaterOneInTheCodeFieldLeaveTheCode",
                        {{Step::kPreedit, "課税"},
                         {Step::kCommitAndFocus, "課税", kCodeSlot},
                         {Step::kCommit, "課"}},
                        kCommittedName},
        CompositionCase{"NewCompositionWhereTheFocusMovedIsTaken",
                        {{Step::kPreedit, "課税"},
                         {Step::kClick, "", kSymbolSlot},
                         {Step::kCommit, "課"},
                         {Step::kPreedit, "めん"},
                         {Step::kPreedit, "免"},
                         {Step::kCommit, "免"}},
                        kCommittedName,
                        "免"},
        CompositionCase{"TextDeliveredToAFieldWithoutTheFocusIsNotStored",
                        {{Step::kDeliverTo, "税", kSymbolSlot}, {Step::kDeliverTo, "9", kCodeSlot}},
                        kUntouchedName}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputMethod, CommitsIntoItsFieldBeforeAButtonClickReachesTheProgram) {
  std::optional<TextValue> name_at_click;
  react_with([&](const RecordedCall& call) {
    if (call.message != kMessageControlEvent || call.slot != kOkSlot) return;
    TextValue name;
    runtime_.edit_get_text(handle_of(kNameSlot), name);
    name_at_click = name;
  });
  run({Step::kPreedit, "課税"});
  run({Step::kClick, "", kOkSlot});
  ASSERT_TRUE(name_at_click.has_value());
  EXPECT_EQ(*name_at_click, TextValue::from("\x89\xDB\x90\xC5"));
}

}  // namespace
}  // namespace test
}  // namespace rlz::forms
