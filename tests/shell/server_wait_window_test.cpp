// The real window on a master on a server that stops answering: the look-up ends within the
// round-trip bound with a box that says so, the window meanwhile takes no keys, and what the
// operator typed during the wait lands nowhere, then or after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/forms/qt/busy_wait.h"
#include "platform/forms/qt/qt_forms_runtime.h"
#include "procedures/controls.h"
#include "procedures/program.h"
#include "shell/entry_point.h"
#include "shell/rlz630_form.h"
#include "support/scratch_directory.h"
#include "support/server_relay.h"
#include "support/test_server.h"

namespace rlz::testing {
namespace {

using namespace std::chrono_literals;
using namespace procedures;

constexpr auto kBound = 1s;

class WindowOnAFrozenServer : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped()) return;
    relay.emplace(cluster_directory());
    relay->route_program_through();
    std::filesystem::create_directory("DATA");
    runtime.start(lang::RuntimeSettings{lang::RecordManager::kServer, {}, kBound});
  }
  void TearDown() override {
    runtime.start(lang::RuntimeSettings{});  // the default bound and selector again
    relay.reset();
  }

  QLineEdit* field(std::size_t slot) const { return qobject_cast<QLineEdit*>(forms.control(slot)); }
  void type(std::size_t slot, const QString& text) { QTest::keyClicks(forms.control(slot), text); }
  void press_return(std::size_t slot) { QTest::keyClick(forms.control(slot), Qt::Key_Return); }

  ScratchDirectory scratch;
  std::optional<ServerRelay> relay;
  lang::Runtime runtime;
  forms::QtFormsRuntime forms{shell::rlz630_application(), &RLZ630};
  const forms::BusyWait busy;
  procedures::Program program{runtime, forms};
  shell::ProgramBinding binding{program};
};

TEST_F(WindowOnAFrozenServer, ALookUpEndsWithinTheBoundWithABoxAndKeysOfTheWaitLandNowhere) {
  forms.open_form();
  ASSERT_TRUE(QTest::qWaitForWindowActive(forms.window()));
  relay->set_fault(ServerRelay::Fault::kFreeze);

  // The operator types on while the window waits.
  bool typed_during_the_wait = false;
  QTimer::singleShot(300, [&] {
    typed_during_the_wait = QApplication::overrideCursor() != nullptr;
    type(kSlotGZeikbn, "9");
    type(kSlotGZeinam, "ZZ");
  });
  type(kSlotGZeikbn, "102");
  const auto began = std::chrono::steady_clock::now();
  press_return(kSlotGZeikbn);
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_TRUE(typed_during_the_wait) << "the busy cursor shows while the window waits";
  EXPECT_LT(took, kBound + 1s);

  QMessageBox* box = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* shown = qobject_cast<QMessageBox*>(widget); shown && shown->isVisible()) box = shown;
  }
  ASSERT_NE(box, nullptr) << "a box says what happened";
  EXPECT_TRUE(box->text().contains("S0000ZR.DAT")) << box->text().toStdString();
  box->close();

  QTest::qWait(100);  // anything held back would arrive now
  EXPECT_EQ(field(kSlotGZeikbn)->text(), "0102");
  EXPECT_TRUE(field(kSlotGZeinam)->text().isEmpty()) << field(kSlotGZeinam)->text().toStdString();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  relay->set_fault(ServerRelay::Fault::kNone);
  press_return(kSlotGZeikbn);  // the next event connects again
  EXPECT_EQ(forms.window()->isVisible(), true);
}

}  // namespace
}  // namespace rlz::testing
