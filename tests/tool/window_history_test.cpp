// The window's own changes reach the change history: the whole program driven through its entry
// point by the in-memory window, the history read back through the record-file services.
#include <gtest/gtest.h>

#include "data/zr_record.h"
#include "platform/files/record_managers.h"
#include "support/cp932.h"
#include "support/program_fixture.h"

namespace rlz::testing {
namespace {

using namespace procedures;

class WindowHistory : public ProgramFixture {
 protected:
  WindowHistory() {
    write_master(kMasterPath, {master_record("0102", cp932("課税売上"), "00500", cp932("課"))});
    window.open_form();
  }

  std::vector<files::RecordChange> history() {
    std::vector<files::RecordChange> changes;
    EXPECT_TRUE(
        files::read_change_history(name_item_of(kMasterPath), data::ZrRec::kLayout, changes).ok());
    return changes;
  }
};

TEST_F(WindowHistory, UpdateAndDeleteAreRecordedWithTheRecordBeforeAndAfter) {
  look_up(102);
  window.type_number(kSlotGZeiritu, 800 * 100);
  window.click(kSlotBUpd);
  look_up(102);
  window.click(kSlotBDel);
  window.click(kSlotBEnd);

  auto changes = history();
  ASSERT_EQ(changes.size(), 3u);
  changes.erase(changes.begin());  // the test's own writing of the master
  EXPECT_EQ(changes[0].key, "0102");
  EXPECT_EQ(changes[0].before, master_record("0102", cp932("課税売上"), "00500", cp932("課")));
  EXPECT_EQ(changes[0].after, master_record("0102", cp932("課税売上"), "00800", cp932("課")));
  EXPECT_EQ(changes[1].before, changes[0].after);
  EXPECT_EQ(changes[1].after, std::nullopt);
  EXPECT_EQ(changes[1].program, "tool_tests");
}

}  // namespace
}  // namespace rlz::testing
