// The indexed file under the language runtime: the event boundary commits, stop and destruction
// close without losing anything, and the default failure handling speaks only when asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_test_support.h"
#include "platform/lang/runtime.h"
#include "platform/lang/runtime_messages.h"

namespace rlz::files {
namespace {

using test_support::Master;

// Checks each way an event can come to its end by looking at the master through a second
// connection. Three tests leave record 0200 written but not committed, let the runtime's event
// boundary, its stop or the master's destructor act, and then expect read_elsewhere() to find it.
// The last test needs no runtime: it counts the messages that failed operations send to a
// listener.
class IndexedFileRuntime : public ::testing::Test {
 protected:
  void SetUp() override { test_support::make_master(path_, {"0100"}); }

  // A separate Master opens the file anew, so it sees only what has been committed, not what the
  // writing master still holds in its open event.
  Condition read_elsewhere(std::string_view key) {
    Master other;
    EXPECT_EQ(other.file.open(OpenMode::kInput, path_), Condition::kNone);
    other.put(key);
    return other.file.read_key();
  }

  // Opens the master for input-output and writes 0200, in an event that has not ended.
  void write_0200_in_an_open_event(Master& master) {
    ASSERT_EQ(master.file.open(OpenMode::kInputOutput, path_), Condition::kNone);
    master.put("0200");
    ASSERT_EQ(master.file.write(), Condition::kNone);
  }

  test_support::TempDir dir_;
  std::string path_ = dir_.file("S0000ZR.DAT");
};

TEST_F(IndexedFileRuntime, TheEndOfTheEventCommitsWhatTheEventDid) {
  lang::Runtime runtime;
  runtime.start();
  Master master;
  runtime.register_file(master.file);
  ASSERT_NO_FATAL_FAILURE(write_0200_in_an_open_event(master));
  EXPECT_EQ(read_elsewhere("0200"), Condition::kInvalidKey);
  runtime.end_event();
  EXPECT_EQ(read_elsewhere("0200"), Condition::kNone);
  // The master was declared after the runtime and is destroyed before it, so it leaves the
  // runtime's files while both still exist.
  runtime.unregister_file(master.file);
}

TEST_F(IndexedFileRuntime, StopClosesTheMasterAndKeepsItsChanges) {
  lang::Runtime runtime;
  runtime.start();
  Master master;
  runtime.register_file(master.file);
  ASSERT_NO_FATAL_FAILURE(write_0200_in_an_open_event(master));
  runtime.stop();
  EXPECT_FALSE(master.file.is_open());
  EXPECT_EQ(read_elsewhere("0200"), Condition::kNone);
  runtime.unregister_file(master.file);
}

TEST_F(IndexedFileRuntime, DestroyingAnOpenMasterKeepsItsChanges) {
  {
    // The inner block makes the destructor run before the check, with neither end_event() nor
    // close() called.
    Master master;
    ASSERT_NO_FATAL_FAILURE(write_0200_in_an_open_event(master));
  }
  EXPECT_EQ(read_elsewhere("0200"), Condition::kNone);
}

TEST_F(IndexedFileRuntime, OnlyDefaultHandlingReportsAFailureAndItNamesWhatFailed) {
  std::vector<std::string> messages;
  lang::ScopedMessageListener listener(
      [&messages](std::string_view message) { messages.emplace_back(message); });
  Master master;
  ASSERT_EQ(master.file.open(OpenMode::kInput, path_), Condition::kNone);
  // Nothing has set a position since the open, so this fails; the write below fails because the
  // master is open for input only.
  EXPECT_EQ(master.file.read_next(OnFailure::kReturn), Condition::kOtherError);
  EXPECT_EQ(master.file.write(OnFailure::kReturn), Condition::kOtherError);
  EXPECT_TRUE(messages.empty());

  EXPECT_EQ(master.file.read_next(), Condition::kOtherError);
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_NE(messages[0].find("READ NEXT"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(path_), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("46"), std::string::npos) << messages[0];
}

}  // namespace
}  // namespace rlz::files
