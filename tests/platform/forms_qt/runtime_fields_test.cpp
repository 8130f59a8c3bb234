/*
 * Drives the entry fields of an open form as an operator and a program would, and compares what
 * the field shows with what the runtime hands back. Input arrives as typed keys, pastes and input
 * method commits through the QLineEdit; the program's side goes through the runtime's set and get
 * calls, addressed by handle. The tests cover fields with a number picture, edits that are
 * refused, and text fields whose contents must fit CP932 and a fixed size.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <ostream>
#include <string>
#include <vector>

#include "platform/forms_qt/test_form.h"

namespace rlz::forms::test {
namespace {

constexpr std::int64_t kUnit = NumericValue::kScale;

using PictureFields = OpenTestForm;

// Keys are judged one by one, so a refused key is skipped and the next one still counts: "12a3"
// leaves 123, and "1.2.3" loses its second point and becomes 1.23. Full-width digits and points
// end up as their ASCII forms.
TEST_F(PictureFields, TakeOnlyWhatTheirPictureCanShow) {
  struct Case {
    std::size_t slot;
    const char* typed;
    const char* shown;
    std::int64_t scaled;
  };
  const Case cases[] = {
      {kCodeSlot, "0102", "0102", 102 * kUnit},  {kCodeSlot, "12345", "1234", 1234 * kUnit},
      {kCodeSlot, "12a3", "123", 123 * kUnit},   {kCodeSlot, "-7", "7", 7 * kUnit},
      {kCodeSlot, "1.5", "15", 15 * kUnit},      {kRateSlot, "123.45", "123.45", 1234500},
      {kRateSlot, "1234", "123", 123 * kUnit},   {kRateSlot, "12.345", "12.34", 123400},
      {kRateSlot, "-5", "5", 5 * kUnit},         {kRateSlot, "+1 ", "1", 1 * kUnit},
      {kRateSlot, ".5", ".5", 5000},             {kRateSlot, "1.2.3", "1.23", 12300},
      // as an input method left on gives them
      {kRateSlot, "１２．５", "12.5", 125000},   {kCodeSlot, "０１０２", "0102", 102 * kUnit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " \"" + c.typed + "\"");
    QLineEdit& field = line_edit(c.slot);
    // Slots recur in the table, and text left by the row before would use up digit positions.
    field.clear();
    type_text(field, QString::fromUtf8(c.typed));
    EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
    NumericValue value;
    EXPECT_EQ(runtime_.pic_get_numeric(handle_of(c.slot), value), QtFormsRuntime::kDone);
    EXPECT_EQ(value.to_scaled(), c.scaled);
  }
}

TEST_F(PictureFields, TakeKeysWithTheInputMethodOffWhileTheyHaveTheFocus) {
  // The name field stands between the two picture fields, so the input method has to come on for
  // it and go off again for the rate.
  for (const std::size_t slot : {kCodeSlot, kNameSlot, kRateSlot}) {
    SCOPED_TRACE(slot);
    runtime_.set_focus(handle_of(slot));
    ASSERT_EQ(QApplication::focusObject(), runtime_.control(slot));
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(runtime_.control(slot), &query);
    EXPECT_EQ(query.value(Qt::ImEnabled).toBool(), slot == kNameSlot);
  }
}

// The commits of a row arrive as separate events and build on each other. In the rate, "12", "あ",
// "。", "、" gives "12.", as only the full stop is read as a point. The code has no place for a
// point, so "05", "。", "15" runs together as 0515.
TEST_F(PictureFields, ReadWhatAnInputMethodCommitsAsMeant) {
  struct Case {
    std::size_t slot;
    std::vector<const char*> commits;
    const char* shown;
  };
  const Case cases[] = {
      // the ideographic and the half-width full stop are the point typed in hiragana mode
      {kRateSlot, {"。5"}, ".5"},
      {kRateSlot, {"8", "。", "5"}, "8.5"},
      {kRateSlot, {"1", "｡", "25"}, "1.25"},
      {kRateSlot, {"８．５"}, "8.5"},
      {kRateSlot, {"12", "あ", "。", "、"}, "12."},
      {kCodeSlot, {"05", "。", "15"}, "0515"},
      {kCodeSlot, {"０１", "ｱ"}, "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + c.shown);
    QLineEdit& field = line_edit(c.slot);
    field.clear();
    for (const char* text : c.commits) commit(field, QString::fromUtf8(text));
    EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
  }
}

TEST_F(PictureFields, ShowAValueThroughTheirPictureRightAligned) {
  struct Case {
    std::size_t slot;
    std::int64_t scaled;
    const char* shown;
  };
  const Case cases[] = {
      {kCodeSlot, 102 * kUnit, "0102"}, {kCodeSlot, 12345 * kUnit, "2345"}, {kCodeSlot, -7 * kUnit, "0007"},
      {kRateSlot, 5000, "0.50"},        {kRateSlot, 5 * kUnit, "5.00"},     {kRateSlot, -32500, "3.25"},
      {kRateSlot, 1234560, "123.45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.scaled));
    EXPECT_EQ(runtime_.pic_set_numeric(handle_of(c.slot), NumericValue::from_scaled(c.scaled)),
              QtFormsRuntime::kDone);
    // The blanks of suppressed zeros are not part of the field's text: 0.50 is shown without them,
    // and the alignment puts it at the right edge.
    EXPECT_EQ(line_edit(c.slot).text(), c.shown);
    EXPECT_TRUE(line_edit(c.slot).alignment() & Qt::AlignRight);
  }
}

TEST_F(PictureFields, ReadPlusZeroWhenEmptyAndAreEmptiedBySpaces) {
  // Starts from a value other than zero, so that a read which left it alone would be noticed.
  NumericValue value = NumericValue::from_scaled(-1);
  runtime_.pic_get_numeric(handle_of(kRateSlot), value);
  EXPECT_EQ(value, NumericValue());

  runtime_.pic_set_numeric(handle_of(kCodeSlot), NumericValue::from_scaled(102 * kUnit));
  EXPECT_EQ(runtime_.pic_set_alphanumeric(handle_of(kCodeSlot), TextValue()), QtFormsRuntime::kDone);
  EXPECT_EQ(line_edit(kCodeSlot).text(), "");
  runtime_.pic_get_numeric(handle_of(kCodeSlot), value);
  EXPECT_EQ(value, NumericValue());
}

// What a field looks like to the operator: its text, what is selected and where the cursor is.
struct FieldState {
  QString text;
  // QLineEdit gives -1 here when nothing is selected.
  int selection_start;
  int selection_length;
  int cursor;

  friend bool operator==(const FieldState&, const FieldState&) = default;
  friend std::ostream& operator<<(std::ostream& out, const FieldState& state) {
    return out << '"' << state.text.toStdString() << "\" selected " << state.selection_start << '+'
               << state.selection_length << " cursor " << state.cursor;
  }
};

FieldState state_of(const QLineEdit& field) {
  return {field.text(), field.selectionStart(), static_cast<int>(field.selectedText().size()),
          field.cursorPosition()};
}

using RefusedEdits = OpenTestForm;

// Typing, pasting or committing over a selection normally replaces it. When nothing of the new
// text is taken, the old text must stay, and so must the selection, so that the next good key
// still replaces it.
TEST_F(RefusedEdits, LeaveTextSelectionAndCursorAsTheyWere) {
  enum class Way { kTyped, kPasted, kCommitted };
  struct Case {
    const char* name;
    std::size_t slot;
    const char* shown;
    int selection_start;
    int selection_length;  // -1: the whole field
    Way way;
    const char* refused;
  };
  const Case cases[] = {
      {"letter over a selected code", kCodeSlot, "0515", 0, -1, Way::kTyped, "a"},
      {"euro over a selected name", kNameSlot, "課税売上", 0, -1, Way::kTyped, "€"},
      {"tab over part of a name", kNameSlot, "課税売上", 1, 2, Way::kTyped, "\t"},
      {"euro pasted over a selected name", kNameSlot, "課税売上", 0, -1, Way::kPasted, "€€"},
      {"letters pasted over a selected rate", kRateSlot, "8.00", 0, -1, Way::kPasted, "abc"},
      {"sign over part of a rate", kRateSlot, "10.00", 0, 2, Way::kTyped, "-"},
      {"euro committed over a selected name", kNameSlot, "課税売上", 0, -1, Way::kCommitted, "€"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit& field = line_edit(c.slot);
    field.setFocus();
    // The text goes in before the selection is made, because setText drops any selection and moves
    // the cursor to the end.
    field.setText(QString::fromUtf8(c.shown));
    if (c.selection_length < 0) {
      field.selectAll();
    } else {
      // For the tab row this selects two characters from position 1, which leaves the cursor at 3;
      // the refused key must leave all three numbers alone.
      field.setSelection(c.selection_start, c.selection_length);
    }
    const FieldState before = state_of(field);
    const QString refused = QString::fromUtf8(c.refused);
    switch (c.way) {
      case Way::kTyped: type_text(field, refused); break;
      case Way::kPasted:
        QApplication::clipboard()->setText(refused);
        field.paste();
        break;
      case Way::kCommitted: commit(field, refused); break;
    }
    EXPECT_EQ(state_of(field), before);
  }
}

// An edit of which something is taken does replace the selection: the euro signs drop out of the
// paste and the two characters between them take the place of the whole name.
TEST_F(RefusedEdits, DoNotKeepWhatIsTakenFromTheSameEditOutOfASelection) {
  QLineEdit& name = line_edit(kNameSlot);
  name.setText(QString::fromUtf8("課税売上"));
  name.selectAll();
  QApplication::clipboard()->setText(QString::fromUtf8("€免税€"));
  name.paste();
  EXPECT_EQ(name.text(), QString::fromUtf8("免税"));
}

class TextFields : public OpenTestForm {
 protected:
  // Vendor characters, an IBM extension and half-width katakana.
  static constexpr const char* kUnicode = "～①㈱髙ｶﾅ";
  // The same characters as kUnicode in the same order: four of two bytes, then two of one byte.
  // Change both strings together.
  static constexpr const char* kCp932 = "\x81\x60\x87\x40\x87\x8A\xFB\xFC\xB6\xC5";

  TextValue read_name() {
    TextValue text;
    EXPECT_EQ(runtime_.edit_get_text(handle_of(kNameSlot), text), QtFormsRuntime::kDone);
    return text;
  }
};

// Padding is dropped at the end only. The leading space belongs to the text and must survive both
// ways.
TEST_F(TextFields, ShowAValueWithoutItsPaddingAndGiveItBackPadded) {
  EXPECT_EQ(runtime_.edit_set_text(handle_of(kNameSlot), TextValue::from(std::string(" ") + kCp932)),
            QtFormsRuntime::kDone);
  EXPECT_EQ(line_edit(kNameSlot).text(), QString::fromUtf8(" ") + QString::fromUtf8(kUnicode));
  EXPECT_EQ(read_name(), TextValue::from(std::string(" ") + kCp932));

  runtime_.edit_set_text(handle_of(kNameSlot), TextValue());
  EXPECT_EQ(line_edit(kNameSlot).text(), "");
}

TEST_F(TextFields, GiveWhatWasTypedAsCp932) {
  type_text(line_edit(kNameSlot), QString::fromUtf8(kUnicode));
  EXPECT_EQ(read_name(), TextValue::from(kCp932));
}

// The typed signs and their look-alikes are different Unicode characters, and the field swaps them
// on entry, so the text shown already differs from the text typed. Typing, inserting and
// committing have to filter alike.
TEST_F(TextFields, TakeTheCp932LookAlikeOfAJisVariantAndRefuseOtherCharacters) {
  QLineEdit& name = line_edit(kNameSlot);
  type_text(name, QString::fromUtf8("〜‖−¢£¬—"));
  EXPECT_EQ(name.text(), QString::fromUtf8("～∥－￠￡￢―"));
  EXPECT_EQ(read_name(),
            TextValue::from("\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C"));

  name.clear();
  type_text(name, QString::fromUtf8("a€😀é\t\n\x07 b"));
  EXPECT_EQ(name.text(), "a b");
  // The cursor is still at the end after the typing, so what remains of this text, "cd～", follows
  // "a b".
  name.insert(QString::fromUtf8("c€\td〜"));  // as a paste does
  EXPECT_EQ(name.text(), QString::fromUtf8("a bcd～"));
  commit(name, QString::fromUtf8("㈱€〜"));  // as an input method commits a word
  EXPECT_EQ(name.text(), QString::fromUtf8("a bcd～㈱～"));
}

TEST_F(TextFields, TakeNoMoreThanATextValueHolds) {
  const QString character = QString::fromUtf8("あ");  // two bytes
  QLineEdit& name = line_edit(kNameSlot);
  // Two characters more than fit are typed; they must be refused without disturbing the ones
  // before.
  type_text(name, character.repeated(TextValue::kSize / 2 + 2));
  EXPECT_EQ(name.text(), character.repeated(TextValue::kSize / 2));
  std::string all;
  for (std::size_t count = 0; count < TextValue::kSize / 2; ++count) all += "\x82\xA0";
  EXPECT_EQ(read_name(), TextValue::from(all));
}

// A letter is not cut off from its mark. After "A" one byte is left: ﾃ alone would fit, but ﾃﾞ
// needs two, so nothing of the commit is taken. ｱ has no mark and goes in, giving "Aｱ".
TEST_F(TextFields, CutACommitAtTheLimitBeforeAHalfWidthLetterWithItsVoicedMark) {
  struct Case {
    const char* before;
    const char* committed;
    const char* shown;
  };
  // The symbol takes two bytes; a half-width letter takes one, and so does its mark.
  const Case cases[] = {
      {"A", "ﾃﾞｰﾀ", "A"}, {"A", "ﾊﾟｽ", "A"},  {"", "ﾃﾞｰﾀ", "ﾃﾞ"},
      {"", "ｶﾞｷﾞ", "ｶﾞ"}, {"A", "ｱｲ", "Aｱ"}, {"", "ﾎﾟﾎﾟ", "ﾎﾟ"},
  };
  QLineEdit& symbol = line_edit(kSymbolSlot);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " + " + c.committed);
    symbol.setText(QString::fromUtf8(c.before));
    commit(symbol, QString::fromUtf8(c.committed));
    EXPECT_EQ(symbol.text(), QString::fromUtf8(c.shown));
  }
}

// The two bytes turn into a real question mark in the field. Reading the field therefore gives
// "?", not the bytes that were set.
TEST_F(TextFields, ShowBytesThatAreNoCharacterAsAQuestionMarkAndStayEditable) {
  runtime_.edit_set_text(handle_of(kNameSlot), TextValue::from("\x85\x40" "AB"));
  type_text(line_edit(kNameSlot), "C");
  EXPECT_EQ(line_edit(kNameSlot).text(), "?ABC");
  EXPECT_EQ(read_name(), TextValue::from("?ABC"));
}

// Without the validator the euro sign gets in, and it has no CP932 form. The read must then fail
// as a whole and blank the caller's value, leaving neither "old" nor the "a" that could be
// converted.
TEST_F(TextFields, ReportAFailureForTextPutPastTheValidator) {
  line_edit(kNameSlot).setValidator(nullptr);
  line_edit(kNameSlot).setText(QString::fromUtf8("a€"));
  TextValue text = TextValue::from("old");
  EXPECT_EQ(runtime_.edit_get_text(handle_of(kNameSlot), text), QtFormsRuntime::kFailed);
  EXPECT_EQ(text, TextValue());
}

}  // namespace
}  // namespace rlz::forms::test
