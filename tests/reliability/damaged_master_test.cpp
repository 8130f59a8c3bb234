// Whatever lies under the master's name that this program cannot change, the window closes at
// once, or, where the file opens but refuses every change, each failure is reported and the
// screen acts as for a missing record. Either way the file and its companions keep every byte.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "procedures/controls.h"
#include "reliability/message_log.h"
#include "reliability/program_window.h"
#include "support/child_process.h"
#include "support/damaged_masters.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"

namespace rlz::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace procedures;

using Snapshot = std::map<std::string, std::string>;

// Everything under DATA by name: a file's bytes, or a mark for a directory. SQLite's shared-
// memory index (-shm) holds no data and the first connection to a database rebuilds it, whoever
// that is: of it only its presence counts.
Snapshot data_directory() {
  Snapshot snapshot;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("DATA")) {
    const std::string name = entry.path().string();
    snapshot[name] = entry.is_directory()     ? "(a directory)"
                     : name.ends_with("-shm") ? "(an index)"
                                              : file_bytes(entry.path());
  }
  return snapshot;
}

// Opens the window on the master as it is: it must close at once, without a word.
void expect_closed_at_once_in_silence() {
  MessageLog messages;
  ProgramWindow program;
  EXPECT_FALSE(program.open());
  EXPECT_THAT(program.window().calls(), ElementsAre("SetFocus G-ZEIKBN", "CloseMyself RLZ630"));
  EXPECT_THAT(messages.take(), IsEmpty()) << "a failing open is the program's to test";
}

// A scratch directory with DATA in it, the current directory while the test runs.
class WindowOnDamagedMaster : public ::testing::Test {
 protected:
  WindowOnDamagedMaster() { std::filesystem::create_directory("DATA"); }

  ScratchDirectory scratch;
};

class RefusedMaster : public WindowOnDamagedMaster,
                      public ::testing::WithParamInterface<MasterVariant> {};

TEST_P(RefusedMaster, TheWindowClosesAtOnceAndTheFileKeepsEveryByte) {
  const OtherConnection other = GetParam().make(kMasterPath);
  const Snapshot before = data_directory();
  expect_closed_at_once_in_silence();
  EXPECT_EQ(data_directory(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, RefusedMaster,
    ::testing::Values(MasterVariant{"EmptyFile", make_empty_file},
                      MasterVariant{"RandomBytes", make_random_bytes},
                      MasterVariant{"TruncatedMaster", make_truncated_master},
                      MasterVariant{"DamagedPage", make_master_with_damaged_page},
                      MasterVariant{"Directory", make_directory},
                      MasterVariant{"ForeignDatabase", make_foreign_database},
                      MasterVariant{"OursOfAnotherShape", make_ours_of_another_shape},
                      MasterVariant{"DamagedMasterWithLog", make_damaged_master_with_log},
                      MasterVariant{"HeldExclusively", make_master_held_exclusively},
                      MasterVariant{"NoWritePermission", make_master_without_write_permission},
                      MasterVariant{"LogWithoutWritePermission", make_log_without_write_permission},
                      MasterVariant{"IndexADirectory", make_index_a_directory},
                      MasterVariant{"KeyNotItsRecord", make_master_with_key_not_its_record}),
    [](const ::testing::TestParamInfo<MasterVariant>& info) {
      return std::string(info.param.name);
    });

constexpr int kNoReadOnlyMount = 77;

// Sets or clears the immutable attribute; false where the file system or the process may not.
bool set_immutable(const std::filesystem::path& path, bool immutable) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

// The window in a child whose own mount namespace has DATA mounted read-only; the child ends
// with kNoReadOnlyMount when it may not mount.
int run_on_read_only_mount(const std::filesystem::path& data) {
  ChildProcess child([&data](ChildProcess&) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      std::_Exit(kNoReadOnlyMount);
    }
    expect_closed_at_once_in_silence();
  });
  return child.wait_for_exit();
}

class ReadOnlyMaster : public WindowOnDamagedMaster {};

// Permission bits do not stop a privileged process, so as root the master is made read-only by
// a read-only mount, or else by the immutable attribute.
TEST_F(ReadOnlyMaster, AMasterThisProcessMayReadButNotWriteClosesTheWindowAndKeepsEveryByte) {
  write_master(kMasterPath, {record_of(100, {"KEPT", "K", 500})});
  const Snapshot before = data_directory();
  if (::geteuid() != 0) {
    make_master_without_write_permission(kMasterPath);
    expect_closed_at_once_in_silence();
  } else if (const int ended = run_on_read_only_mount(scratch.path() / "DATA");
             ended != kNoReadOnlyMount) {
    EXPECT_EQ(ended, 0) << "the window in the child";
  } else if (set_immutable(kMasterPath, true)) {
    expect_closed_at_once_in_silence();
    ASSERT_TRUE(set_immutable(kMasterPath, false));
  } else {
    GTEST_SKIP() << "as root, neither a read-only mount nor the immutable attribute is allowed "
                    "here, and permission bits do not bind root";
  }
  EXPECT_EQ(data_directory(), before);
}

// One thing the operator does on a master that another program holds locked, and what the
// window shows afterwards: how many failures are reported (each a status 93), the code and the
// category shown, and where the focus is.
struct LockedStep {
  std::string_view what;
  void (*act)(ProgramWindow&);
  std::size_t messages;
  std::optional<int> code_shown;
  Category category_shown;
  std::size_t focus;
};

const Category kNothingShown{"", "", -1};
const Category kKept{"KEPT", "K", 500};  // the one category of the locked master, under 0100

// Look-ups and browsing are served from what the master last committed, without waiting; each
// change waits for the lock up to its bound and is then refused, with the rest of its click.
const LockedStep kLockedSteps[] = {
    {"look-up", [](ProgramWindow& p) { p.look_up(100); }, 0, 100, kKept, kSlotGZeinam},
    {"update",
     [](ProgramWindow& p) {
       p.store(100, {"CHANGED", "C", 800});
     },
     1, std::nullopt, kNothingShown, kSlotGZeikbn},
    {"update of a new code",
     [](ProgramWindow& p) {
       p.store(200, {"NEW", "N", 300});
     },
     1, std::nullopt, kNothingShown, kSlotGZeikbn},
    {"delete", [](ProgramWindow& p) { p.remove(100); }, 1, std::nullopt, kNothingShown,
     kSlotGZeikbn},
    {"next", [](ProgramWindow& p) { p.step(0, true); }, 0, 100, kKept, kSlotGZeikbn},
    {"back", [](ProgramWindow& p) { p.step(9999, false); }, 0, 100, kKept, kSlotGZeikbn},
    // Bulk creation shows each code it writes and leaves the other fields as they were.
    {"bulk creation", [](ProgramWindow& p) { p.create_standard_categories(); }, 300, 2995, kKept,
     kSlotGZeikbn},
};

class LockedMaster : public WindowOnDamagedMaster {};

TEST_F(LockedMaster, ReadersAreServedEveryRefusedChangeIsReportedAndNoByteChanges) {
  OtherConnection holder = make_locked_master(kMasterPath);
  const auto kept = read_master(kMasterPath);
  const Snapshot before = data_directory();
  {
    MessageLog messages;
    ProgramWindow program;
    ASSERT_TRUE(program.open()) << "a reader is not kept out by a writer";
    for (const LockedStep& step : kLockedSteps) {
      SCOPED_TRACE(step.what);
      step.act(program);
      const auto reported = messages.take();
      EXPECT_THAT(reported, SizeIs(step.messages));
      EXPECT_THAT(reported, Each(HasSubstr("status 93")));
      EXPECT_EQ(program.shown_code(), step.code_shown);
      EXPECT_EQ(program.shown_category(), step.category_shown);
      EXPECT_EQ(program.window().focus(), step.focus);
    }
    program.end();
    EXPECT_TRUE(program.window().closed());
    EXPECT_THAT(messages.take(), IsEmpty());
  }
  EXPECT_EQ(data_directory(), before);
  holder.reset();
  EXPECT_EQ(read_master(kMasterPath), kept);
  EXPECT_EQ(integrity_check(kMasterPath), "ok");
}

}  // namespace
}  // namespace rlz::testing
