/*
 * Drives the maintenance form with Qt key, mouse and clipboard events and checks both what its
 * widgets show and which bytes the master file then holds. The fixture joins a runtime, a Qt form
 * and the program on a scratch directory. A test calls open() first, which may fill the master
 * before the form opens on it, then acts through the helpers and reads the outcome with field(),
 * focus() and read_master(). Googletest builds a new fixture for each test, so records and screen
 * contents do not carry over, but the clipboard and the application object belong to the whole
 * process.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "platform/forms/qt/qt_forms_runtime.h"
#include "procedures/controls.h"
#include "procedures/program.h"
#include "shell/entry_point.h"
#include "shell/rlz630_form.h"
#include "support/cp932.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"

namespace rlz::testing {
namespace {

using namespace procedures;

// With the hidden bulk-creation button this is the other one of the fifteen slots that the first
// test does not count among the thirteen on view.
constexpr std::size_t kSlotGcymd = 6;

// The real maintenance window with the real program behind it, on a master in a scratch directory.
class Window : public ::testing::Test {
 protected:
  // The path is relative, so this relies on scratch being in place already. It is, because members
  // are constructed before the constructor's body runs.
  Window() { std::filesystem::create_directory("DATA"); }

  // Records have to be on disk before open_form(). With an empty list no master is written at all,
  // so the form opens on a DATA directory without one.
  void open(const std::vector<std::string>& records = {}) {
    if (!records.empty()) write_master(kMasterPath, records);
    forms.open_form();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus checks need the window to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(forms.window()));
  }

  // Gives null for a slot whose control is not a line edit, such as a button or a label. Use
  // control() for those.
  QLineEdit* field(std::size_t slot) const { return qobject_cast<QLineEdit*>(forms.control(slot)); }
  QWidget* control(std::size_t slot) const { return forms.control(slot); }
  QWidget* focus() const { return QApplication::focusWidget(); }

  // Key events that carry their text, as an input method delivers Japanese characters.
  void type(std::size_t slot, const QString& text) {
    // A QChar is one UTF-16 unit, so a character outside the basic plane, such as the emoji in the
    // input table below, arrives as two events with half a surrogate pair each.
    for (const QChar character : text) {
      QTest::sendKeyEvent(QTest::Click, control(slot), Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
  }
  void paste(std::size_t slot, const QString& text) {
    // Overwrites the clipboard of the whole application. The text then goes in at the cursor or
    // replaces the selection, in one piece instead of key by key.
    QApplication::clipboard()->setText(text);
    field(slot)->paste();
  }
  void press_return(std::size_t slot) { QTest::keyClick(control(slot), Qt::Key_Return); }
  void click(std::size_t slot) { QTest::mouseClick(control(slot), Qt::LeftButton); }
  // Through the window system, which makes the second press a double-click as it would for a
  // person's.
  void double_click(std::size_t slot) {
    QWidget* button = control(slot);
    // The event goes to the native window instead of the button, so the point has to be in the
    // window's coordinates.
    const QPoint centre = button->mapTo(forms.window(), button->rect().center());
    QTest::mouseDClick(forms.window()->windowHandle(), Qt::LeftButton, {}, centre);
  }
  // Looks a code up as the operator does.
  void look_up(const QString& code) {
    // The digits replace a selection but otherwise join what the field already holds. The code
    // field must therefore be empty or selected beforehand, which is why some tests clear it
    // first.
    type(kSlotGZeikbn, code);
    press_return(kSlotGZeikbn);
  }

  // The order of these members matters: each later one that takes arguments is built from those
  // above it, and destruction runs backwards, so the binding goes before the program and the
  // scratch directory goes last.
  ScratchDirectory scratch;
  lang::Runtime runtime;
  forms::QtFormsRuntime forms{shell::rlz630_application(), &RLZ630};
  procedures::Program program{runtime, forms};
  shell::ProgramBinding binding{program};
};

TEST_F(Window, ShowsThirteenControlsWithTheirCaptionsInAFixedSizeWindow) {
  open();
  QWidget* window = forms.window();
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("税率マスタ保守"));
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window cannot be resized";
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

  int seen = 0;
  // Slots count from 1. A control is counted only when it is visible and lies wholly inside the
  // window, so the hidden button fails the first condition and GCYMD the second: 15 - 2 = 13.
  for (std::size_t slot = 1; slot <= 15; ++slot) {
    QWidget* widget = control(slot);
    const bool inside = window->rect().contains(widget->geometry());
    if (widget->isVisible() && inside) ++seen;
  }
  EXPECT_EQ(seen, 13);
  EXPECT_FALSE(control(kSlotPush10)->isVisible()) << "the bulk-creation button is hidden";
  EXPECT_FALSE(window->rect().intersects(control(kSlotGcymd)->geometry())) << "GCYMD lies below the form";

  // The plain numbers are the slots of the four labels. The loop tries each entry as a button
  // first and reads it as a label otherwise, so the table may hold only these two kinds.
  const std::pair<std::size_t, const char*> captions[] = {
      {kSlotBUpd, "更新"}, {kSlotBBack, "《BACK]"}, {kSlotBNext, "[NEXT》"}, {kSlotBEnd, "[END]"},
      {kSlotBDel, "削除"}, {7, "税区分"},          {8, "税率"},           {9, "税区分名"},
      {14, "税区分記号"}};
  for (const auto& [slot, caption] : captions) {
    const QString text = qobject_cast<QPushButton*>(control(slot))
                             ? qobject_cast<QPushButton*>(control(slot))->text()
                             : qobject_cast<QLabel*>(control(slot))->text();
    EXPECT_EQ(text, QString::fromUtf8(caption)) << slot;
  }
}

TEST_F(Window, ThePicturesLimitWhatCanBeTyped) {
  open();
  type(kSlotGZeikbn, "12345");
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "1234");
  // The minus is refused, 1, 2 and 3 fill the whole-number places, 4 is refused, the point and 5
  // and 6 are taken, and 7 is one decimal too many. A refused key does not stop the ones after it.
  type(kSlotGZeiritu, "-1234.567");
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "123.56");
}

TEST_F(Window, ReturnLeadsFromTheCodeThroughTheFieldsToTheUpdateButton) {
  open();
  EXPECT_EQ(focus(), control(kSlotGZeikbn)) << "after the form opens";
  // No master was written, so 102 is a new code. The look-up still pads it to four digits and
  // moves on to the name, which is how a category is added.
  type(kSlotGZeikbn, "102");
  press_return(kSlotGZeikbn);
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "0102");
  EXPECT_EQ(focus(), control(kSlotGZeinam));
  press_return(kSlotGZeinam);
  EXPECT_EQ(focus(), control(kSlotGZeinams));
  press_return(kSlotGZeinams);
  EXPECT_EQ(focus(), control(kSlotGZeiritu));
  press_return(kSlotGZeiritu);
  EXPECT_EQ(focus(), control(kSlotBUpd));
}

TEST_F(Window, AnUpdateTypedAndClickedIsStoredAndClearsTheFields) {
  open();
  type(kSlotGZeikbn, "102");
  press_return(kSlotGZeikbn);
  // Eight two-byte characters and two half-width kana of one byte each make 18 of the name's 20
  // bytes.
  type(kSlotGZeinam, QString::fromUtf8("課税売上～①㈱髙ｶﾅ"));
  press_return(kSlotGZeinam);
  type(kSlotGZeinams, QString::fromUtf8("課"));
  press_return(kSlotGZeinams);
  type(kSlotGZeiritu, "5.5");
  press_return(kSlotGZeiritu);
  click(kSlotBUpd);

  // The rate is stored as five digits with two decimals and no point: 5.5 is 5.50 and becomes
  // 00550.
  EXPECT_EQ(read_master(kMasterPath).at("0102"),
            master_record("0102", cp932("課税売上～①㈱髙ｶﾅ"), "00550", cp932("課")));
  for (std::size_t slot : {kSlotGZeikbn, kSlotGZeinam, kSlotGZeinams, kSlotGZeiritu}) {
    EXPECT_TRUE(field(slot)->text().isEmpty()) << slot;
  }
  EXPECT_EQ(focus(), control(kSlotGZeikbn));

  // Looking the code up again checks the opposite direction, from stored bytes back to characters
  // and from 00550 to 5.50.
  type(kSlotGZeikbn, "102");
  press_return(kSlotGZeikbn);
  EXPECT_EQ(field(kSlotGZeinam)->text(), QString::fromUtf8("課税売上～①㈱髙ｶﾅ"));
  EXPECT_EQ(field(kSlotGZeinams)->text(), QString::fromUtf8("課"));
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "5.50");
}

TEST_F(Window, BrowsingAndDeletingByClicking) {
  open({master_record("0100", "FIRST", "00050", "F"), master_record("0200", "SECOND", "01000", "S")});
  // The code field is still blank, so the first step forward lands on the lowest code, 0100.
  click(kSlotBNext);
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "0100");
  EXPECT_EQ(field(kSlotGZeinam)->text(), "FIRST");
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "0.50") << "a rate below 1 keeps one zero before the point";
  EXPECT_EQ(focus(), control(kSlotBNext)) << "browsing leaves the focus where the click put it";
  click(kSlotBNext);
  EXPECT_EQ(field(kSlotGZeinam)->text(), "SECOND");
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "10.00");

  // Deletes the record that browsing put on the screen, 0200, without its code having been typed.
  click(kSlotBDel);
  EXPECT_EQ(focus(), control(kSlotGZeikbn));
  EXPECT_TRUE(field(kSlotGZeikbn)->text().isEmpty());
  EXPECT_EQ(read_master(kMasterPath).count("0200"), 0U);
  EXPECT_EQ(read_master(kMasterPath).count("0100"), 1U);
}

TEST_F(Window, TypedAndPastedInputIsHeldAsTypingWouldTakeItAndStoredSo) {
  enum class Input { kTyped, kPasted };
  struct Case {
    std::size_t slot;
    Input input;
    const char* given;
    const char* held;
    std::string stored;  // the record's field: name (20 bytes), symbol (2) or rate digits (5)
  };
  // Seven characters of two bytes each, in the order of the held text. Written out as bytes, they
  // keep the expected record independent of the cp932() helper.
  const std::string variants = "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81\x5C";
  // Limits count CP932 bytes, not characters. Ten full-width characters fill the 20-byte name, so
  // the eleventh is dropped, and after 19 letters one more kanji would need byte 21. Likewise "a"
  // leaves one byte of the symbol, too little for a two-byte character. Surplus rate decimals are
  // cut, not rounded: 12.345 is held as 12.34.
  const Case cases[] = {
      // JIS variants become the CP932 characters that look the same.
      {kSlotGZeinam, Input::kTyped, "〜‖−¢£¬—", "～∥－￠￡￢―", variants},
      {kSlotGZeinam, Input::kPasted, "〜‖−¢£¬—", "～∥－￠￡￢―", variants},
      // Characters CP932 lacks and control characters are left out, the rest is taken.
      {kSlotGZeinam, Input::kTyped, "a€b😀c\td\x07", "abcd", "abcd"},
      {kSlotGZeinam, Input::kPasted, "課税\t売上\n", "課税売上", cp932("課税売上")},
      // The name stops at 20 bytes, never halfway through a character.
      {kSlotGZeinam, Input::kTyped, "課税売上（軽減税率８％）", "課税売上（軽減税率８",
       cp932("課税売上（軽減税率８")},
      {kSlotGZeinam, Input::kPasted, "課税売上（軽減税率８％）", "課税売上（軽減税率８",
       cp932("課税売上（軽減税率８")},
      {kSlotGZeinam, Input::kPasted, "ABCDEFGHIJKLMNOPQRS課", "ABCDEFGHIJKLMNOPQRS",
       "ABCDEFGHIJKLMNOPQRS"},
      // The symbol at 2.
      {kSlotGZeinams, Input::kTyped, "課税", "課", cp932("課")},
      {kSlotGZeinams, Input::kPasted, "課税", "課", cp932("課")},
      {kSlotGZeinams, Input::kTyped, "a〜", "a", "a"},
      // The rate takes full-width digits and point, and a paste as typing it would.
      {kSlotGZeiritu, Input::kTyped, "１２．５", "12.5", "01250"},
      {kSlotGZeiritu, Input::kPasted, "12.345", "12.34", "01234"},
      {kSlotGZeiritu, Input::kPasted, "1234", "123", "12300"},
      {kSlotGZeiritu, Input::kPasted, "-5%", "5", "00500"},
      {kSlotGZeiritu, Input::kPasted, "abc", "", "00000"},
  };
  open();
  int code = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + (c.input == Input::kTyped ? " typed " : " pasted ") +
                 c.given);
    // Codes run from 101 to 115 for the fifteen cases, so one leading zero makes the four-digit
    // key. The update at the end of a case clears the fields for the next.
    const std::string key = "0" + std::to_string(++code);  // a new category each, fields empty
    look_up(QString::number(code));
    const QString given = QString::fromUtf8(c.given);
    c.input == Input::kTyped ? type(c.slot, given) : paste(c.slot, given);
    EXPECT_EQ(field(c.slot)->text(), QString::fromUtf8(c.held));
    click(kSlotBUpd);

    const std::string record = read_master(kMasterPath).at(key);
    const std::string name = c.slot == kSlotGZeinam ? c.stored : "";
    const std::string rate = c.slot == kSlotGZeiritu ? c.stored : "00000";
    const std::string symbol = c.slot == kSlotGZeinams ? c.stored : "";
    // Comparing the whole record also shows that input to one field leaves the other two at their
    // blank or zero values.
    EXPECT_EQ(record, master_record(key, name, rate, symbol));
  }
}

TEST_F(Window, PictureFieldsAskForPlainDigitsAndShowATakenValueThroughTheirPicture) {
  open();
  EXPECT_TRUE(field(kSlotGZeikbn)->inputMethodHints() & Qt::ImhDigitsOnly);
  EXPECT_TRUE(field(kSlotGZeiritu)->inputMethodHints() & Qt::ImhFormattedNumbersOnly);

  look_up("102");
  type(kSlotGZeiritu, "10");
  press_return(kSlotGZeiritu);
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "10.00") << "on Return";
  // Return moved the focus on to the update button, so it has to come back before Tab can make the
  // field lose it.
  field(kSlotGZeiritu)->setFocus(Qt::MouseFocusReason);
  field(kSlotGZeiritu)->clear();
  type(kSlotGZeiritu, ".5");
  QTest::keyClick(control(kSlotGZeiritu), Qt::Key_Tab);
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "0.50") << "when the focus leaves";
}

TEST_F(Window, AFieldGivenTheFocusByTheProgramByTabOrByAClickHasItsContentSelected) {
  open({master_record("0002", "NAME", "00800", "S")});
  look_up("2");
  EXPECT_EQ(focus(), control(kSlotGZeinam));
  type(kSlotGZeinam, "X");
  EXPECT_EQ(field(kSlotGZeinam)->text(), "X") << "typing replaces the name";
  QTest::keyClick(control(kSlotGZeinam), Qt::Key_Backtab);
  EXPECT_EQ(focus(), control(kSlotGZeikbn));
  // The code field already holds its full four digits, so without a selection this key would be
  // refused.
  type(kSlotGZeikbn, "3");
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "3") << "typing replaces the full code 0002";

  field(kSlotGZeikbn)->clear();
  look_up("0");  // the program keeps the focus in the code field
  type(kSlotGZeikbn, "7");
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "7");

  field(kSlotGZeikbn)->clear();
  click(kSlotBNext);  // shows 0002 and keeps the focus on the button
  ASSERT_EQ(field(kSlotGZeikbn)->text(), "0002");
  click(kSlotGZeikbn);
  type(kSlotGZeikbn, "5");
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "5") << "a click into the field selects it";
  // The field has the focus by now. Only the click that brings the focus selects, so a later one
  // can place the cursor for a correction.
  click(kSlotGZeikbn);
  EXPECT_FALSE(field(kSlotGZeikbn)->hasSelectedText()) << "a second click places the cursor";
}

TEST_F(Window, AFieldLeftUnchangedStoresExactlyItsOriginalBytes) {
  // Bytes whose characters CP932 also holds under other codes (an NEC selection of an IBM
  // extension, an NEC special character), an unmapped pair, a tab that an older version stored
  // and a lone lead byte as the 20th byte.
  const std::string name = std::string("\xED\x40\x87\x90\x85\x40") + "ABCDEF\tHIJKLM" + "\x82";
  const std::string symbol = "\x87\x90";
  open({master_record("0102", name, "00800", symbol)});
  look_up("102");
  forms::TextValue shown_name;
  // The name fills its 20 bytes exactly, and the window returns one more, a space after the lone
  // lead byte. The record compared at the end must still hold just the 20.
  forms.edit_get_text(program.handle(kSlotGZeinam), shown_name);
  EXPECT_EQ(shown_name, forms::TextValue::from(name + " ")) << "the window gives back every byte";
  press_return(kSlotGZeinam);
  EXPECT_EQ(focus(), control(kSlotGZeinams)) << "Return is reported in a field the program filled";

  // Arriving as if by Tab selects the old rate, so the typed 10 replaces 8.00 instead of joining
  // it.
  field(kSlotGZeiritu)->setFocus(Qt::TabFocusReason);
  type(kSlotGZeiritu, "10");
  click(kSlotBUpd);
  const std::string stored = read_master(kMasterPath).at("0102");
  // An update writes the whole record, including fields nobody touched. Converting the name and
  // symbol to characters and back could pick another code for the same character, so only the rate
  // digits may differ here.
  const std::string expected = master_record("0102", name, "01000", symbol);
  EXPECT_EQ(stored, expected);
}

TEST_F(Window, ADoubleClickOnAButtonIsOneClick) {
  // Record 0000 is there as a witness. The first press clears the fields, and a second one acting
  // on the blank code would store or delete under 0000.
  open({master_record("0000", "ZERO", "00000", "Z"), master_record("0102", "OLD", "00500", "O"),
        master_record("0200", "NEXT", "01000", "N")});
  look_up("102");
  type(kSlotGZeinam, "NEW");
  double_click(kSlotBUpd);
  auto master = read_master(kMasterPath);
  EXPECT_EQ(master.at("0102"), master_record("0102", "NEW", "00500", "O"));
  EXPECT_EQ(master.at("0000"), master_record("0000", "ZERO", "00000", "Z"))
      << "no blank 0000 stored";

  look_up("102");
  double_click(kSlotBDel);
  master = read_master(kMasterPath);
  EXPECT_EQ(master.count("0102"), 0U);
  EXPECT_EQ(master.count("0000"), 1U) << "0000 not deleted by the second press";

  // The delete left the code blank, which counts as 0000, so one step forward passes ZERO and
  // reaches 0200. With 0102 gone, one step back from there is 0000.
  double_click(kSlotBNext);
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "0200");
  double_click(kSlotBBack);
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "0000") << "one step back from 0200, as one click goes";
}

TEST_F(Window, TheEndButtonClosesTheMasterAndTheWindow) {
  open();
  click(kSlotBEnd);
  EXPECT_FALSE(program.master.zr_f.is_open());
  // Passes whether the form has given up its window or merely hidden it.
  EXPECT_FALSE(forms.window() != nullptr && forms.window()->isVisible());
}

}  // namespace
}  // namespace rlz::testing
