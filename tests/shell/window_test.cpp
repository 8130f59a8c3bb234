#include <gtest/gtest.h>

#include <QApplication>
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

constexpr std::size_t kSlotGcymd = 6;

// The real maintenance window with the real program behind it, on a master in a scratch directory.
class Window : public ::testing::Test {
 protected:
  Window() { std::filesystem::create_directory("DATA"); }

  void open(const std::vector<std::string>& records = {}) {
    if (!records.empty()) write_master(kMasterPath, records);
    forms.open_form();
    ASSERT_TRUE(QTest::qWaitForWindowActive(forms.window()));
  }

  QLineEdit* field(std::size_t slot) const { return qobject_cast<QLineEdit*>(forms.control(slot)); }
  QWidget* control(std::size_t slot) const { return forms.control(slot); }
  QWidget* focus() const { return QApplication::focusWidget(); }

  // Key events that carry their text, as an input method delivers Japanese characters.
  void type(std::size_t slot, const QString& text) {
    for (const QChar character : text) {
      QTest::sendKeyEvent(QTest::Click, control(slot), Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
  }
  void press_return(std::size_t slot) { QTest::keyClick(control(slot), Qt::Key_Return); }
  void click(std::size_t slot) { QTest::mouseClick(control(slot), Qt::LeftButton); }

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
  for (std::size_t slot = 1; slot <= 15; ++slot) {
    QWidget* widget = control(slot);
    const bool inside = window->rect().contains(widget->geometry());
    if (widget->isVisible() && inside) ++seen;
  }
  EXPECT_EQ(seen, 13);
  EXPECT_FALSE(control(kSlotPush10)->isVisible()) << "the bulk-creation button is hidden";
  EXPECT_FALSE(window->rect().intersects(control(kSlotGcymd)->geometry())) << "GCYMD lies below the form";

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
  type(kSlotGZeiritu, "-1234.567");
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "123.56");
}

TEST_F(Window, ReturnLeadsFromTheCodeThroughTheFieldsToTheUpdateButton) {
  open();
  EXPECT_EQ(focus(), control(kSlotGZeikbn)) << "after the form opens";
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
  type(kSlotGZeinam, QString::fromUtf8("課税売上～①㈱髙ｶﾅ"));
  press_return(kSlotGZeinam);
  type(kSlotGZeinams, QString::fromUtf8("課"));
  press_return(kSlotGZeinams);
  type(kSlotGZeiritu, "5.5");
  press_return(kSlotGZeiritu);
  click(kSlotBUpd);

  EXPECT_EQ(read_master(kMasterPath).at("0102"),
            master_record("0102", cp932("課税売上～①㈱髙ｶﾅ"), "00550", cp932("課")));
  for (std::size_t slot : {kSlotGZeikbn, kSlotGZeinam, kSlotGZeinams, kSlotGZeiritu}) {
    EXPECT_TRUE(field(slot)->text().isEmpty()) << slot;
  }
  EXPECT_EQ(focus(), control(kSlotGZeikbn));

  type(kSlotGZeikbn, "102");
  press_return(kSlotGZeikbn);
  EXPECT_EQ(field(kSlotGZeinam)->text(), QString::fromUtf8("課税売上～①㈱髙ｶﾅ"));
  EXPECT_EQ(field(kSlotGZeinams)->text(), QString::fromUtf8("課"));
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "5.50");
}

TEST_F(Window, BrowsingAndDeletingByClicking) {
  open({master_record("0100", "FIRST", "00050", "F"), master_record("0200", "SECOND", "01000", "S")});
  click(kSlotBNext);
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "0100");
  EXPECT_EQ(field(kSlotGZeinam)->text(), "FIRST");
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "0.50") << "a rate below 1 keeps one zero before the point";
  EXPECT_EQ(focus(), control(kSlotBNext)) << "browsing leaves the focus where the click put it";
  click(kSlotBNext);
  EXPECT_EQ(field(kSlotGZeinam)->text(), "SECOND");
  EXPECT_EQ(field(kSlotGZeiritu)->text(), "10.00");

  click(kSlotBDel);
  EXPECT_EQ(focus(), control(kSlotGZeikbn));
  EXPECT_TRUE(field(kSlotGZeikbn)->text().isEmpty());
  EXPECT_EQ(read_master(kMasterPath).count("0200"), 0U);
  EXPECT_EQ(read_master(kMasterPath).count("0100"), 1U);
}

TEST_F(Window, TheEndButtonClosesTheMasterAndTheWindow) {
  open();
  click(kSlotBEnd);
  EXPECT_FALSE(program.master.zr_f.is_open());
  EXPECT_FALSE(forms.window() != nullptr && forms.window()->isVisible());
}

}  // namespace
}  // namespace rlz::testing
