// The window while the program waits for the master's server: a busy cursor, and the keys and
// clicks of the wait going nowhere, neither then nor afterwards.
#include "platform/forms/qt/busy_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace rlz::forms::test {
namespace {

TEST(BusyWait, KeysTypedDuringAWaitLandNowhereAndTheCursorSaysBusy) {
  QLineEdit field;
  field.show();
  field.setFocus();
  const BusyWait busy;
  {
    lang::NoticedWait wait;
    wait.goes_on();  // the wait outlasted a glance
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTest::keyClicks(&field, "ZZ");
    QTest::mouseClick(&field, Qt::LeftButton);
    wait.goes_on();
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(field.text().isEmpty()) << field.text().toStdString();
  QTest::keyClicks(&field, "ok");
  EXPECT_EQ(field.text(), "ok");
}

}  // namespace
}  // namespace rlz::forms::test
