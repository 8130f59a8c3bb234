// Run-time messages as the operator meets them: in Japanese words that say what happened and what
// to do, in a box beside the form that leaves the keyboard with the form, and, when the form
// closes while opening because its file cannot be opened, in a box that waits to be read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "platform/forms/qt/operator_language.h"
#include "platform/forms/qt/runtime_message_text.h"
#include "platform/forms_qt/loop_guard.h"
#include "platform/forms_qt/recording_entry_point.h"
#include "platform/forms_qt/test_form.h"
#include "platform/lang/runtime_messages.h"

namespace rlz::forms::test {
namespace {

using lang::FailureCause;
using lang::MessageKind;
using lang::RuntimeMessage;

constexpr const char* kMaster = "DATA/S0000ZR.DAT";

// With the default cause the status picks the advice. Another cause takes precedence over it:
// REWRITE with status 93 speaks of a master in use, but with kChangedSinceRead of data changed by
// another window.
RuntimeMessage file_failure(const char* operation, int status, const char* detail,
                            FailureCause cause = FailureCause::kByStatus) {
  return {MessageKind::kFileFailure, operation, kMaster, status, cause, detail};
}

// The Japanese translation, installed for one test as the operator's locale would.
class InJapanese {
 public:
  // Needs the QApplication to exist already, so objects of this class belong inside tests and
  // fixtures, not at namespace scope.
  InJapanese() : translator_(install_operator_language(*qApp, QLocale(QLocale::Japanese))) {}
  // Takes the translation out again at the end of the test; left installed, it would turn the
  // words of the test that expects English into Japanese. The pointer may be null when no
  // translation was found, which both calls accept.
  ~InJapanese() {
    QCoreApplication::removeTranslator(translator_);
    delete translator_;
  }
  // A copy would delete the same translator a second time.
  InJapanese(const InJapanese&) = delete;
  InJapanese& operator=(const InJapanese&) = delete;
  [[nodiscard]] bool installed() const { return translator_ != nullptr; }

 private:
  QTranslator* translator_;
};

struct WordingCase {
  const char* situation;
  RuntimeMessage message;
  const char* what_happened;
  const char* what_to_do;  // the start of the advice
};

// Covers the choice of words by operation, status and cause. The operation decides the first line
// (opened, read, closed or saved), and status or cause decides the second. A commit without an
// answer is the exception: its first line says that the outcome is unknown.
TEST(MessageWords, SayInJapaneseWhatHappenedToWhichFileAndWhatToDo) {
  const InJapanese japanese;
  ASSERT_TRUE(japanese.installed());
  const WordingCase cases[] = {
      {"missing, cannot be created", file_failure("OPEN", 35, "No such file or directory"),
       "ファイル DATA/S0000ZR.DAT を開けませんでした。",
       "ファイルがなく、作成もできませんでした。"},
      {"read-only", file_failure("OPEN", 37, "attempt to write a readonly database"),
       "ファイル DATA/S0000ZR.DAT を開けませんでした。", "ファイルを変更する権限がありません。"},
      {"foreign file", file_failure("OPEN", 39, "not an SQLite database"),
       "ファイル DATA/S0000ZR.DAT を開けませんでした。",
       "ファイルが壊れているか、このプログラムのマスタではありません。"},
      {"disk full", file_failure("WRITE", 30, "database or disk is full"),
       "DATA/S0000ZR.DAT に変更を保存できませんでした。今のクリック（または "
       "Return）による変更は保存されていません。",
       "ファイルが壊れているか、"},
      {"locked", file_failure("REWRITE", 93, "database is locked"),
       "DATA/S0000ZR.DAT に変更を保存できませんでした。今のクリック（または "
       "Return）による変更は保存されていません。",
       "ほかのウィンドウかプログラムがマスタを使用中です。少し待ってから、もう一度操作してください"
       "。"},
      {"locked while reading", file_failure("READ NEXT", 93, "database is locked"),
       "ファイル DATA/S0000ZR.DAT を読み込めませんでした。",
       "ほかのウィンドウかプログラムがマスタを使用中です。"},
      {"bad name", file_failure("OPEN", 31, "File name too long"),
       "ファイル DATA/S0000ZR.DAT を開けませんでした。",
       "このファイル名は使えません。KKPATH.SET に書かれたフォルダを確かめてください。"},
      {"close fails", file_failure("CLOSE", 30, "disk I/O error"),
       "ファイル DATA/S0000ZR.DAT を閉じられませんでした。", "ファイルが壊れているか、"},
      {"any other status", file_failure("DELETE", 49, "not open for change"),
       "DATA/S0000ZR.DAT に変更を保存できませんでした。今のクリック（または "
       "Return）による変更は保存されていません。",
       "下の詳細を控えて、管理者に連絡してください。"},
      {"master replaced",
       file_failure("REWRITE", 30, "the master was replaced", FailureCause::kMasterReplaced),
       "DATA/S0000ZR.DAT に変更を保存できませんでした。今のクリック（または "
       "Return）による変更は保存されていません。",
       "このウィンドウを開いている間に、マスタが変更されたか置き換えられました。このウィンドウを閉"
       "じて、もう一度起動してください。"},
      {"record changed since read",
       file_failure("REWRITE", 93, "record changed since read", FailureCause::kChangedSinceRead),
       "DATA/S0000ZR.DAT に変更を保存できませんでした。今のクリック（または "
       "Return）による変更は保存されていません。",
       "表示した後で、ほかのウィンドウがこのデータを変更しました。コードをもう一度呼び出してから変"
       "更してください。"},
      {"server out of reach",
       file_failure("OPEN", 30, "connection refused", FailureCause::kServerUnreachable),
       "ファイル DATA/S0000ZR.DAT を開けませんでした。",
       "マスタのサーバーに接続できないか、サーバーが処理を中断しました。"},
      {"server refuses",
       file_failure("OPEN", 37, "password authentication failed", FailureCause::kServerRefused),
       "ファイル DATA/S0000ZR.DAT を開けませんでした。",
       "マスタのサーバーがこの端末を受け付けませんでした"},
      {"server client library missing",
       file_failure("OPEN", 30, "libpq.so.5: cannot open shared object file",
                    FailureCause::kServerClientMissing),
       "ファイル DATA/S0000ZR.DAT を開けませんでした。",
       "この端末には、マスタのサーバーに接続するためのクライアントライブラリが入っていません。"},
      {"commit sent, no answer",
       file_failure("COMMIT", 30, "server closed the connection", FailureCause::kOutcomeUnknown),
       "DATA/S0000ZR.DAT に変更が保存されたかどうかは分かりません（送った後にサーバーから応答があり"
       "ませんでした）。コードを照会して、保存されている内容を確かめてください。",
       "変更を保存している間にネットワークかマスタのサーバーに障害が起きました。"},
      {"program error",
       {MessageKind::kProgramError, "", "", 0, FailureCause::kByStatus, "recursive call"},
       "プログラムの内部エラーが発生しました。",
       "下の詳細を控えて、管理者に連絡してください。"},
  };
  for (const WordingCase& c : cases) {
    SCOPED_TRACE(c.situation);
    const QStringList lines = RuntimeMessageText::words(c.message).split('\n');
    // Stops the test here if a line is missing, since lines[1] is read below.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::fromUtf8(c.what_happened));
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8(c.what_to_do))) << lines[1].toStdString();
    // No English is left in the words: only the names an operator types or sees on disk.
    QString rest = lines.join(' ');
    // The full path has to go first. If "DATA" were removed before it, the path would no longer
    // match and the letters of the file name would remain.
    rest.remove(kMaster).remove("KKPATH.SET").remove("DATA").remove("Return");
    EXPECT_FALSE(rest.contains(QRegularExpression("[A-Za-z]"))) << rest.toStdString();
  }
}

// A window that closes because its server cannot be reached connects to nothing again.
TEST(MessageWords, OnlyAWindowThatStaysOpenPromisesToConnectAgain) {
  const InJapanese japanese;
  const QString again = QString::fromUtf8("接続は自動でやり直します");
  // Both messages have the same status and cause and differ in the operation alone. The second
  // expectation also proves that the sentence exists in the translation, without which this one
  // would hold for the wrong reason.
  EXPECT_FALSE(RuntimeMessageText::words(
                   file_failure("OPEN", 30, "no answer", FailureCause::kServerUnreachable))
                   .contains(again));
  EXPECT_TRUE(RuntimeMessageText::words(
                  file_failure("READ", 30, "no answer", FailureCause::kServerUnreachable))
                  .contains(again));
}

// Only the label in front is translated. Operation, file, status and detail stay as they were
// reported, so they can be passed on word for word.
TEST(MessageWords, PutTheTechnicalFactsOnALineOfTheirOwn) {
  const InJapanese japanese;
  EXPECT_EQ(RuntimeMessageText::details(file_failure("OPEN", 39, "not an SQLite database")),
            QString::fromUtf8(
                "詳細: file error: OPEN DATA/S0000ZR.DAT status 39: not an SQLite database"));
}

// Installs no translator, so the source texts come through, and relies on the earlier tests having
// removed theirs.
TEST(MessageWords, AreEnglishWithoutATranslation) {
  EXPECT_EQ(RuntimeMessageText::words(file_failure("OPEN", 93, "database is locked")),
            "The file DATA/S0000ZR.DAT could not be opened.\n"
            "Another window or program is using the master. Wait a moment, then try again.");
}

// The C locale names no language and falls back to Japanese. English needs no translator because
// the source texts are English, so a null result there means that nothing had to be installed.
TEST(MessageWords, AreJapaneseWhereTheLocaleNamesNoLanguage) {
  QTranslator* translator = install_operator_language(*qApp, QLocale::c());
  ASSERT_NE(translator, nullptr);
  EXPECT_EQ(RuntimeMessageText::window_closes(), QString::fromUtf8("ウィンドウを閉じます。"));
  // Done by hand because InJapanese always asks for the Japanese locale, while this test is about
  // another one.
  QCoreApplication::removeTranslator(translator);
  delete translator;
  EXPECT_EQ(install_operator_language(*qApp, QLocale(QLocale::English, QLocale::UnitedStates)),
            nullptr);
}

// Finds the boxes among the window's children, at any depth. A closed box may still be a child, so
// hidden ones are left out.
QList<QMessageBox*> visible_boxes(const QWidget& window) {
  QList<QMessageBox*> shown;
  for (auto* box : window.findChildren<QMessageBox*>()) {
    if (box->isVisible()) shown.push_back(box);
  }
  return shown;
}

class MessageBox : public OpenTestForm {
 protected:
  void SetUp() override {
    OpenTestForm::SetUp();
    // The tests on focus and keys need an active window. A failed assertion in SetUp keeps the
    // test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowActive(runtime_.window()));
  }

  // As a member it is built before SetUp opens the form, so the translation is in place from the
  // start.
  const InJapanese japanese_;
};

TEST_F(MessageBox, StandsOutsideTheFormAndLeavesTheKeyboardWithIt) {
  line_edit(kNameSlot).setFocus();
  lang::report_runtime_message(file_failure("REWRITE", 30, "database or disk is full"));
  const auto boxes = visible_boxes(*runtime_.window());
  ASSERT_EQ(boxes.size(), 1);
  QMessageBox& box = *boxes[0];
  EXPECT_FALSE(box.isModal());
  EXPECT_EQ(box.windowModality(), Qt::NonModal);
  EXPECT_FALSE(box.frameGeometry().intersects(runtime_.window()->frameGeometry()))
      << "the box stands beside or below the form, over none of its fields";

  // Waits before looking at the focus, since a window that takes activation may do so some time
  // after it is shown.
  QTest::qWait(50);  // whatever the platform does when a window is shown has been done
  EXPECT_EQ(QApplication::activeWindow(), runtime_.window());
  EXPECT_EQ(QApplication::focusWidget(), &line_edit(kNameSlot));
  // Without a widget, QTest sends the keys to the one that has the focus. They reach the name
  // field only if the box has not taken it.
  QTest::keyClicks(nullptr, "abc");  // where the keyboard's keys go
  EXPECT_EQ(line_edit(kNameSlot).text(), "abc");
  EXPECT_TRUE(box.isVisible());
}

// The three places take away room step by step: first there is space below the form, then none
// below, then none below or to the right. In each the box must be clear of the form and still
// wholly on the screen.
TEST_F(MessageBox, StandsWhereTheScreenHasRoomBesideTheForm) {
  QWidget& form = *runtime_.window();
  const QRect screen = form.screen()->availableGeometry();
  // Sizes include the window frame, because move() places the frame's corner and not that of the
  // contents.
  const int width = form.frameGeometry().width();
  const int height = form.frameGeometry().height();
  const std::pair<const char*, QPoint> places[] = {
      {"room below", {10, 12}},
      {"at the bottom", {10, screen.bottom() - height}},
      {"at the bottom right", {screen.right() - width, screen.bottom() - height}},
  };
  for (const auto& [where, place] : places) {
    SCOPED_TRACE(where);
    form.move(place);
    // Lets the move take effect before the box is placed by the form's position.
    QTest::qWait(10);
    lang::report_runtime_message(file_failure("REWRITE", 93, "database is locked"));
    const auto boxes = visible_boxes(form);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0]->frameGeometry().intersects(form.frameGeometry()));
    EXPECT_TRUE(screen.contains(boxes[0]->frameGeometry()));
    // An open box would gather the next message instead of being placed anew for the next
    // position.
    boxes[0]->close();
  }
}

TEST_F(MessageBox, ShowsTheWordsWithTheTechnicalLineBelow) {
  lang::report_runtime_message(file_failure("WRITE", 30, "database or disk is full"));
  const auto boxes = visible_boxes(*runtime_.window());
  ASSERT_EQ(boxes.size(), 1);
  const QStringList lines = boxes[0]->text().split('\n');
  // Two lines of words and one of details. The advice in the middle is checked with the other
  // wordings above.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0],
            QString::fromUtf8("DATA/S0000ZR.DAT に変更を保存できませんでした。今のクリック（または "
                              "Return）による変更は保存されていません。"));
  EXPECT_EQ(lines[2],
            QString::fromUtf8(
                "詳細: file error: WRITE DATA/S0000ZR.DAT status 30: database or disk is full"));
  EXPECT_EQ(boxes[0]->windowTitle(), runtime_.window()->windowTitle());
}

// The first three messages are shown in full and the rest are counted: 300 reported less 3 shown
// makes 297. The box must not grow with the number of failures.
TEST_F(MessageBox, GathersTheMessagesThatComeWhileItIsUp) {
  for (int i = 1; i <= 300; ++i) {
    // The temporary string lives until the whole statement ends, so the pointer to its text holds
    // throughout the report.
    lang::report_runtime_message(file_failure("WRITE", 93, ("write " + std::to_string(i)).c_str()));
  }
  auto boxes = visible_boxes(*runtime_.window());
  ASSERT_EQ(boxes.size(), 1);
  // A message has one details line, so counting the label counts the messages shown.
  EXPECT_EQ(boxes[0]->text().count(QString::fromUtf8("詳細: ")), 3) << "three messages shown";
  // The line break ends the number; without it "write 10" or "write 100" would match too.
  EXPECT_TRUE(boxes[0]->text().contains("write 1\n")) << "the first ones";
  EXPECT_TRUE(boxes[0]->informativeText().startsWith(
      QString::fromUtf8("ほかに 297 件のメッセージがあります。")));
  EXPECT_FALSE(boxes[0]->frameGeometry().intersects(runtime_.window()->frameGeometry()))
      << "after growing too";

  boxes[0]->close();
  // Closing ends the gathering: the next message gets a fresh box, with neither the old texts nor
  // the count.
  lang::report_runtime_message("after the box was closed");
  boxes = visible_boxes(*runtime_.window());
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0]->text().endsWith("after the box was closed"));
  EXPECT_TRUE(boxes[0]->informativeText().isEmpty());
}

// Starts from a form that is not open yet, because the reaction has to be in place before
// open_form makes the call it answers.
class ClosingWhileOpening : public TestForm {
 protected:
  // The program's answer to a file it cannot open: the form closes during "opened".
  void open_failing_with(const std::optional<RuntimeMessage>& failure) {
    // The failure is captured by value, as the reaction stays installed after this method returns
    // and the caller's argument may be gone by then.
    react_with([this, failure](const RecordedCall& call) {
      if (call.message != kMessageFormOpened) return;
      // Remembered while the form is opening, which is what makes it count as the reason for
      // closing.
      if (failure) lang::remember_open_failure(*failure);
      runtime_.close_myself(call.handle);
    });
    runtime_.open_form();
  }

  // Reads the modal box that the loop shows, then closes it, as the operator does.
  void read_the_box_and_close_it() {
    // The timer cannot fire until events are processed, so this is called before run_event_loop
    // and acts inside the loop of the modal box. It fires once; if no message box is up at that
    // moment, box_text_ stays empty.
    QTimer::singleShot(0, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box_text_ = box->text();
        box->accept();
      }
    });
  }

  // Empty means that no box was met, which differs from a box without text.
  std::optional<QString> box_text_;
  const InJapanese japanese_;
};

// Two failures are remembered, but the one from before the form opened must not be reported: the
// exit status is 39, not 35. The box waits for the operator, so the loop returns only after it has
// been accepted.
TEST_F(ClosingWhileOpening, BecauseTheFileCannotBeOpenedSaysWhyThenFailsWithItsStatus) {
  lang::remember_open_failure(file_failure("OPEN", 35, "an earlier open, before the form"));
  open_failing_with(file_failure("OPEN", 39, "not an SQLite database"));
  read_the_box_and_close_it();
  // Must be a named object that lives through the loop below. If the loop hangs, the guard ends it
  // with 99, which fails the comparison.
  const LoopGuard guard;
  EXPECT_EQ(runtime_.run_event_loop(), 39);
  ASSERT_TRUE(box_text_.has_value()) << "a box that waits for the operator";
  const QStringList lines = box_text_->split('\n');
  // What happened, what to do, the details, and last the notice that the window closes.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QString::fromUtf8("ファイル DATA/S0000ZR.DAT を開けませんでした。"));
  EXPECT_TRUE(lines[1].startsWith(
      QString::fromUtf8("ファイルが壊れているか、このプログラムのマスタではありません。")));
  EXPECT_EQ(lines[2],
            QString::fromUtf8(
                "詳細: file error: OPEN DATA/S0000ZR.DAT status 39: not an SQLite database"));
  EXPECT_EQ(lines[3], QString::fromUtf8("ウィンドウを閉じます。"));
}

// The earlier failure alone is no reason for a box. Nothing here would close one, so a box shown
// by mistake would hold the loop until the guard ends it.
TEST_F(ClosingWhileOpening, AfterEveryOpenSucceededEndsAtOnceAndWell) {
  lang::remember_open_failure(file_failure("OPEN", 35, "an earlier open, before the form"));
  open_failing_with(std::nullopt);
  const LoopGuard guard;
  EXPECT_EQ(runtime_.run_event_loop(), QtFormsRuntime::kExitCode);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace rlz::forms::test
