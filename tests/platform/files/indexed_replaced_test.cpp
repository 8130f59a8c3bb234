// A master changed behind the back of a program that has it open: copied over, moved over,
// removed, or its shared-memory index removed and the master opened anew by another program.
// The next event is refused with 95 before it reads or writes anything, and the file under the
// master's name keeps what was put there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "files_test_support.h"
#include "support/child_process.h"

namespace rlz::files {
namespace {

using rlz::testing::ChildProcess;
using test_support::file_bytes;
using test_support::make_master;
using test_support::Master;

struct BehindTheBack {
  std::string_view name;
  // Done to the master at `path`, with a backup master beside it at `backup`.
  void (*act)(const std::string& path, const std::string& backup);
};

void PrintTo(const BehindTheBack& change, std::ostream* out) { *out << change.name; }

void copy_over(const std::string& path, const std::string& backup) {
  // As cp does it: the same file, truncated and written anew.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file_bytes(backup).value_or("");
}

void move_over(const std::string& path, const std::string& backup) {
  std::filesystem::rename(backup, path);
}

void remove_with_companions(const std::string& path, const std::string&) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

void remove_index(const std::string& path, const std::string&) {
  std::filesystem::remove(path + "-shm");
}

const BehindTheBack kChanges[] = {
    {"BackupCopiedOverIt", copy_over},
    {"BackupMovedOverIt", move_over},
    {"RemovedWithItsCompanions", remove_with_companions},
    {"IndexRemoved", remove_index},
};

// A master of one record under its name, and a backup of another beside it.
class MasterChangedBehindTheBack : public ::testing::TestWithParam<BehindTheBack> {
 protected:
  MasterChangedBehindTheBack() {
    make_master(path, {"0100"});
    make_master(backup, {"0700"});
  }

  test_support::TempDir dir;
  const std::string path = dir.file("S0000ZR.DAT");
  const std::string backup = dir.file("backup.DAT");
};

TEST_P(MasterChangedBehindTheBack, TheNextEventIsRefusedWith95AndWritesNothing) {
  std::optional<std::string> left;
  {
    Master master;
    ASSERT_EQ(master.file.open(OpenMode::kInputOutput, path), Condition::kNone);
    master.put("0200");  // in the log only while the master is open
    ASSERT_EQ(master.file.write(), Condition::kNone);
    master.file.end_event();
    // A read-only event after the last write: what it leaves behind is the measure too.
    ASSERT_EQ(master.file.read_key(), Condition::kNone);
    master.file.end_event();

    GetParam().act(path, backup);
    left = file_bytes(path);
    master.put("0100");
    EXPECT_EQ(master.file.read_key(OnFailure::kReturn), Condition::kOtherError);
    EXPECT_EQ(master.status_text(), "95");
    master.put("0300");
    EXPECT_EQ(master.file.write(OnFailure::kReturn), Condition::kOtherError);
    EXPECT_EQ(master.status_text(), "95");
    master.file.end_event();
  }
  EXPECT_TRUE(file_bytes(path) == left) << "nothing went into what now lies under the name";
}

INSTANTIATE_TEST_SUITE_P(Changes, MasterChangedBehindTheBack, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<BehindTheBack>& info) {
                           return std::string(info.param.name);
                         });

// Changed while its open, begun ahead, is under way or done, and before the program asks for it:
// whichever file the open found, a change is either refused with 95 and nothing written, or
// told as stored and found in the file that lies under the name.
TEST_P(MasterChangedBehindTheBack, WhileItsOpenRunsAheadNoStoredChangeIsLost) {
  std::optional<std::string> left;
  Condition written = Condition::kNone;
  {
    Master master;
    master.file.open_ahead(OpenMode::kInputOutput, path);
    GetParam().act(path, backup);
    left = file_bytes(path);
    if (master.file.open(OpenMode::kInputOutput, path, OnFailure::kReturn) != Condition::kNone) {
      EXPECT_EQ(master.status_text(), "35") << "only a master removed may fail to open";
      return;
    }
    master.put("0300");
    written = master.file.write(OnFailure::kReturn);
    if (written != Condition::kNone) {
      EXPECT_EQ(master.status_text(), "95");
    }
    master.file.end_event();
  }
  if (written != Condition::kNone) {
    EXPECT_TRUE(file_bytes(path) == left) << "nothing went into what now lies under the name";
    return;
  }
  Master reader;
  ASSERT_EQ(reader.file.open(OpenMode::kInput, path), Condition::kNone);
  reader.put("0300");
  EXPECT_EQ(reader.file.read_key(), Condition::kNone) << "the change told as stored is there";
}

// With its index removed, a program that opens the master next makes a new index that the
// first program does not share: its changes would be lost to the first and the first's to it.
TEST(MasterIndexRemoved, ASecondProgramsChangeIsKeptAndTheFirstIsRefused) {
  test_support::TempDir dir;
  const std::string path = dir.file("S0000ZR.DAT");
  make_master(path, {"0100"});
  ChildProcess second([&path](ChildProcess& self) {
    self.wait_for_go();
    Master master;
    ASSERT_EQ(master.file.open(OpenMode::kInputOutput, path), Condition::kNone);
    master.put("0800");
    ASSERT_EQ(master.file.write(), Condition::kNone);
    master.file.end_event();
    self.reached();
    self.wait_for_go();  // the master still open, as a second window keeps it
  });
  Master first;
  ASSERT_EQ(first.file.open(OpenMode::kInputOutput, path), Condition::kNone);
  first.put("0100");
  ASSERT_EQ(first.file.read_key(), Condition::kNone);
  first.file.end_event();
  std::filesystem::remove(path + "-shm");
  second.go();
  second.wait_until_reached();
  first.put("0900");
  EXPECT_EQ(first.file.write(OnFailure::kReturn), Condition::kOtherError);
  EXPECT_EQ(first.status_text(), "95");
  first.file.end_event();
  ASSERT_EQ(first.file.close(), Condition::kNone);
  second.go();
  ASSERT_EQ(second.wait_for_exit(), 0);

  Master after;
  ASSERT_EQ(after.file.open(OpenMode::kInput, path), Condition::kNone);
  after.put("0800");
  EXPECT_EQ(after.file.read_key(), Condition::kNone) << "the second program's change is kept";
  after.put("0900");
  EXPECT_EQ(after.file.read_key(), Condition::kInvalidKey);
}

// Another program's checkpoint writes into the master before it records in the index what it
// copied; seen between the two, the changed master must not be taken for one copied over.
TEST(MasterWrittenByACheckpointUnderWay, IsNotTakenForAReplacedMaster) {
  test_support::TempDir dir;
  const std::string path = dir.file("S0000ZR.DAT");
  make_master(path, {"0100"});
  Master master;
  ASSERT_EQ(master.file.open(OpenMode::kInputOutput, path), Condition::kNone);
  master.put("0200");
  ASSERT_EQ(master.file.write(), Condition::kNone);
  master.file.end_event();

  // As the other program has the index while it copies: the copy set out, not yet recorded.
  constexpr std::size_t kBackfillAttemptedOffset = 128;
  const int index = ::open((path + "-shm").c_str(), O_RDWR);
  ASSERT_GE(index, 0);
  void* region = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, index, 0);
  ASSERT_NE(region, MAP_FAILED);
  auto* attempted = static_cast<unsigned char*>(region) + kBackfillAttemptedOffset;
  std::uint32_t recorded = 0;
  std::memcpy(&recorded, attempted, sizeof recorded);
  const std::uint32_t set_out = recorded + 1;
  std::memcpy(attempted, &set_out, sizeof set_out);
  master.put("0100");
  EXPECT_EQ(master.file.read_key(OnFailure::kReturn), Condition::kNone);
  master.file.end_event();
  // The copy goes on into the master, and this program's next event comes before it ends.
  const timespec written_now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), written_now, 0), 0);
  EXPECT_EQ(master.file.read_key(OnFailure::kReturn), Condition::kNone);
  master.file.end_event();
  std::memcpy(attempted, &recorded, sizeof recorded);
  ::munmap(region, 4096);
  ::close(index);
}

// Events of rewrites until one of them, at its commit, copies the log into the master: each
// adds a few dozen pages to the log, and the one that takes it past a thousand checkpoints.
void write_until_own_checkpoint(Master& master, const std::string& path) {
  const auto size_at_open = std::filesystem::file_size(path);
  for (int event = 0; event < 200 && std::filesystem::file_size(path) == size_at_open; ++event) {
    for (int code = 1000; code < 1500; ++code) {
      master.put(std::to_string(code), event % 2 == 0 ? "even" : "odd");
      ASSERT_EQ(event == 0 ? master.file.write() : master.file.rewrite(), Condition::kNone);
    }
    master.file.end_event();
  }
  ASSERT_NE(std::filesystem::file_size(path), size_at_open) << "no checkpoint was taken";
}

// The master changed by the program's own checkpoint is still the master: the events after it
// go on, and a copy over it is told from the checkpoint's change.
class MasterWrittenByItsOwnCheckpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    make_master(path_, {"0100"});
    ASSERT_EQ(master_.file.open(OpenMode::kInputOutput, path_), Condition::kNone);
    write_until_own_checkpoint(master_, path_);
  }

  test_support::TempDir dir_;
  std::string path_ = dir_.file("S0000ZR.DAT");
  Master master_;
};

TEST_F(MasterWrittenByItsOwnCheckpoint, IsNotTakenForAReplacedMaster) {
  master_.put("0100");
  EXPECT_EQ(master_.file.read_key(OnFailure::kReturn), Condition::kNone);
  master_.put("0200");
  EXPECT_EQ(master_.file.write(OnFailure::kReturn), Condition::kNone);
  master_.file.end_event();
}

TEST_F(MasterWrittenByItsOwnCheckpoint, ThenCopiedOverIsRefusedWith95) {
  const std::string backup = dir_.file("backup.DAT");
  make_master(backup, {"0700"});
  copy_over(path_, backup);
  master_.put("0100");
  EXPECT_EQ(master_.file.read_key(OnFailure::kReturn), Condition::kOtherError);
  EXPECT_EQ(master_.status_text(), "95");
  master_.file.end_event();
}

}  // namespace
}  // namespace rlz::files
