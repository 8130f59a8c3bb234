// The real window on a master it cannot open: it still closes, but first says why in a box that
// waits to be read, and the application ends with the open's status instead of success.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/forms/qt/operator_language.h"
#include "platform/forms/qt/qt_forms_runtime.h"
#include "platform/forms/qt/runtime_message_box.h"
#include "procedures/program.h"
#include "shell/entry_point.h"
#include "shell/rlz630_form.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"

namespace rlz::testing {
namespace {

TEST(OpeningFailure, AForeignFileAsMasterIsNamedInABoxAndEndsTheApplicationWithItsStatus) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("DATA");
  std::ofstream(kMasterPath) << "a letter to the tax office, not a master";
  QTranslator* japanese = forms::install_operator_language(*qApp, QLocale(QLocale::Japanese));

  lang::Runtime runtime;
  forms::QtFormsRuntime window{shell::rlz630_application(), &RLZ630};
  procedures::Program program{runtime, window};
  shell::ProgramBinding binding{program};
  window.open_form();
  EXPECT_FALSE(window.window()->isVisible()) << "the window still closes";

  std::optional<QString> shown;
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  QTimer::singleShot(10'000, [] { QApplication::exit(-1); });  // never hangs the run
  EXPECT_EQ(window.run_event_loop(), 39);
  ASSERT_TRUE(shown.has_value());
  // The whole path, as the window opened it: the administrator reading it may be elsewhere.
  const std::string full_path = (scratch.path() / kMasterPath).string();
  EXPECT_TRUE(shown->startsWith(
      QString::fromStdString("ファイル " + full_path + " を開けませんでした。\n")))
      << shown->toStdString();
  EXPECT_TRUE(shown->contains("status 39")) << shown->toStdString();
  EXPECT_EQ(file_bytes(kMasterPath), "a letter to the tax office, not a master");

  QCoreApplication::removeTranslator(japanese);
  delete japanese;
}

// Settings that cannot be used end the program before it has a window: a box says so all the
// same, in the runtime's words, for a window started from the menu has no terminal.
TEST(OpeningFailure, SettingsThatCannotBeUsedAreShownInABoxBeforeAnyWindow) {
  QTranslator* japanese = forms::install_operator_language(*qApp, QLocale(QLocale::Japanese));
  const std::string problem = "設定ファイル /etc/xdg/rlz630/runtime.conf の 2 行目が読めません。";
  lang::RuntimeMessage failure;
  failure.detail = problem;
  std::optional<QString> shown;
  QTimer::singleShot(0, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  QTimer::singleShot(10'000, [] {
    if (auto* box = QApplication::activeModalWidget()) box->close();  // never hangs the run
  });
  forms::show_start_failure(failure);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(*shown, QString::fromStdString(problem + "\nプログラムを起動しません。"));
  QCoreApplication::removeTranslator(japanese);
  delete japanese;
}

}  // namespace
}  // namespace rlz::testing
