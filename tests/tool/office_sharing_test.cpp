// A master in a site directory that an administrator shared with a group, and readers who may
// only read it: real users, as an office has them, on one master through the window's record
// manager and through the tool.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/indexed_file.h"
#include "support/master_file.h"
#include "support/scratch_directory.h"
#include "tool/tool_run.h"

namespace rlz::testing {
namespace {

namespace fs = std::filesystem;

const std::string kGroup = "rlz630kaikei";
// Held while this test's accounts exist: the tests run as parallel processes, and other tests make
// accounts of their own, which useradd does not allow at the same moment.
constexpr const char* kAccountsLock = "/tmp/rlz630-test-accounts.lock";
// Two clerks of the group, and an auditor outside it who may only read.
const std::array<std::string, 3> kUsers = {"rlz630sato", "rlz630suzuki", "rlz630kansa"};

bool run_quietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void remove_accounts() {
  for (const auto& user : kUsers) run_quietly("userdel " + user);
  run_quietly("groupdel " + kGroup);
}

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
};

Account account_of(const std::string& user) {
  const passwd* entry = ::getpwnam(user.c_str());
  return entry == nullptr ? Account{} : Account{entry->pw_uid, entry->pw_gid};
}

// The exit status of `work` done in a child process as `account`.
int as_user(const Account& account, const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(1, &account.gid) != 0 || ::setgid(account.gid) != 0 ||
        ::setuid(account.uid) != 0) {
      ::_exit(126);
    }
    ::_exit(work());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the window's program does: opens the master through the record-file services (making it
// when it is missing, as the window does) and adds a record. The status item's two characters
// as a number, 0 when all went well.
int window_adds(std::string_view code) {
  std::array<char, 50> area{};
  std::array<char, 2> status{'0', '0'};
  files::IndexedFile file({50, 0, 4}, area, status);
  using files::OnFailure;
  using files::OpenMode;
  if (file.open(OpenMode::kInputOutput, kMasterPath.string(), OnFailure::kReturn) !=
      files::Condition::kNone) {
    if (file.open(OpenMode::kOutput, kMasterPath.string(), OnFailure::kReturn) !=
            files::Condition::kNone ||
        file.close(OnFailure::kReturn) != files::Condition::kNone ||
        file.open(OpenMode::kInputOutput, kMasterPath.string(), OnFailure::kReturn) !=
            files::Condition::kNone) {
      return std::atoi(std::string(status.begin(), status.end()).c_str());
    }
  }
  const std::string record = master_record(code, "WINDOW", "01000", "");
  std::copy(record.begin(), record.end(), area.begin());
  (void)file.write(OnFailure::kReturn);
  file.end_event();
  (void)file.close(OnFailure::kReturn);
  return std::atoi(std::string(status.begin(), status.end()).c_str());
}

std::vector<std::string> names_in(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SharedSite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "two users of one group are made with useradd, which needs root";
    }
    accounts_lock_ = ::open(kAccountsLock, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(accounts_lock_, 0);
    ASSERT_EQ(::flock(accounts_lock_, LOCK_EX), 0);
    remove_accounts();  // left by a run that was killed
    ASSERT_TRUE(run_quietly("groupadd " + kGroup));
    ASSERT_TRUE(run_quietly("useradd -M -N -g " + kGroup + " " + kUsers[0]));
    ASSERT_TRUE(run_quietly("useradd -M -N -g " + kGroup + " " + kUsers[1]));
    ASSERT_TRUE(run_quietly("useradd -M -U " + kUsers[2]));
    for (std::size_t i = 0; i < kUsers.size(); ++i) accounts_[i] = account_of(kUsers[i]);
    group_ = ::getgrnam(kGroup.c_str())->gr_gid;
    // The site directory as the README sets it up.
    fs::permissions(scratch_.path(), fs::perms(0755));
    fs::create_directory("DATA");
    ASSERT_EQ(::chown("DATA", 0, group_), 0);
    ASSERT_EQ(::chmod("DATA", 02775), 0);
  }

  void TearDown() override {
    if (::geteuid() == 0) remove_accounts();
    if (accounts_lock_ >= 0) ::close(accounts_lock_);
  }

  ToolRun tool_as(const Account& account, const std::vector<std::string>& arguments,
                  const std::string& input = {}) {
    ToolSurroundings surroundings;
    surroundings.user = std::pair{account.uid, account.gid};
    return run_tool(arguments, input, surroundings);
  }

  // Every file in DATA belongs to the group, which may read and write it.
  void expect_every_file_shared() {
    for (const auto& entry : fs::directory_iterator("DATA")) {
      struct stat status {};
      ASSERT_EQ(::stat(entry.path().c_str(), &status), 0);
      EXPECT_EQ(status.st_gid, group_) << entry.path();
      EXPECT_EQ(status.st_mode & 0060, 0060) << entry.path() << " mode " << std::oct
                                             << (status.st_mode & 07777);
    }
  }

  ScratchDirectory scratch_;
  std::array<Account, 3> accounts_{};
  gid_t group_ = 0;
  int accounts_lock_ = -1;
  const std::string csv_ = "code,name,symbol,rate\r\n0001,A,,0.50\r\n";
};

TEST_F(SharedSite, TwoClerksOfTheGroupWorkOnOneMasterThroughTheWindowAndTheTool) {
  const Account& sato = accounts_[0];
  const Account& suzuki = accounts_[1];
  // A strict umask, as some offices give: the group's rights come from the directory.
  ::umask(077);
  EXPECT_EQ(as_user(sato, [] { return window_adds("0100"); }), 0);
  expect_every_file_shared();
  const ToolRun imported = tool_as(suzuki, {"import"}, csv_);
  EXPECT_EQ(imported.status, 0) << imported.err;
  const ToolRun backup = tool_as(suzuki, {"backup", "DATA/copy.DAT"});
  EXPECT_EQ(backup.status, 0) << backup.err;
  EXPECT_EQ(as_user(sato, [] { return window_adds("0200"); }), 0);
  EXPECT_EQ(as_user(suzuki, [] { return window_adds("0300"); }), 0);
  expect_every_file_shared();
  ::umask(022);
  EXPECT_EQ(names_in("DATA"), (std::vector<std::string>{"S0000ZR.DAT", "copy.DAT"}));
  EXPECT_EQ(read_master(kMasterPath).size(), 4u);
}

TEST_F(SharedSite, TheToolMakesTheMasterForTheGroupToo) {
  ::umask(077);
  const ToolRun imported = tool_as(accounts_[1], {"import"}, csv_);
  ::umask(022);
  EXPECT_EQ(imported.status, 0) << imported.err;
  expect_every_file_shared();
  EXPECT_EQ(as_user(accounts_[0], [] { return window_adds("0100"); }), 0);
}

// The auditor may read the master and its directory, and nothing more. Every command that only
// reads works for him and leaves nothing beside the master or beside the copy it makes.
TEST_F(SharedSite, AReaderWhoMayOnlyReadChecksExportsListsAndBacksUp) {
  const Account& kansa = accounts_[2];
  ASSERT_EQ(as_user(accounts_[0], [] { return window_adds("0100"); }), 0);
  ASSERT_EQ(tool_as(accounts_[1], {"import"}, csv_).status, 0);
  fs::create_directory("own");
  ASSERT_EQ(::chown("own", kansa.uid, kansa.gid), 0);
  for (const auto& command : std::vector<std::vector<std::string>>{
           {"check"}, {"export"}, {"history"}, {"list", "--pdf", "own/list.pdf"},
           {"backup", "own/copy.DAT"}}) {
    const ToolRun run = tool_as(kansa, command);
    EXPECT_EQ(run.status, 0) << command[0] << ": " << run.err;
    EXPECT_EQ(names_in("DATA"), std::vector<std::string>{"S0000ZR.DAT"}) << command[0];
  }
  EXPECT_EQ(names_in("own"), (std::vector<std::string>{"copy.DAT", "list.pdf"}));
  EXPECT_EQ(read_master("own/copy.DAT").size(), 2u);
}

// While a window has the master open, the reader reads through the log and index that the
// window keeps. A log without its index (as a crash may leave it) SQLite cannot read without
// writing the index beside it, which the reader may not: the tool says so.
TEST_F(SharedSite, AReaderWhoMayOnlyReadReadsBesideAWindowAndSaysWhenSqliteMustWrite) {
  const Account& kansa = accounts_[2];
  ASSERT_EQ(tool_as(accounts_[1], {"import"}, csv_).status, 0);
  {
    sqlite3* window = nullptr;
    ASSERT_EQ(sqlite3_open_v2(kMasterPath.c_str(), &window, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(window, "SELECT count(*) FROM records", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(fs::exists(kMasterPath.string() + "-shm"));
    const ToolRun beside = tool_as(kansa, {"export"});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_NE(beside.out.find("0001,A"), std::string::npos);
    sqlite3_close(window);
  }
  write_file(kMasterPath.string() + "-wal", "");
  const ToolRun refused = tool_as(kansa, {"export"});
  EXPECT_EQ(refused.status, 3);
  EXPECT_NE(refused.err.find("を読めません"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("-shm"), std::string::npos) << refused.err;
}

// A reader who may write leaves nothing either: the window's and the tool's readers fold the
// log into the master as the last writer does.
TEST_F(SharedSite, NoCommandLeavesACompanionBesideTheMasterOrItsCopy) {
  const Account& suzuki = accounts_[1];
  ASSERT_EQ(tool_as(suzuki, {"import"}, csv_).status, 0);
  for (const auto& command : std::vector<std::vector<std::string>>{
           {"check"}, {"export"}, {"history"}, {"list", "--pdf", "DATA/list.pdf"},
           {"backup", "DATA/copy.DAT"}}) {
    const ToolRun run = tool_as(suzuki, command);
    EXPECT_EQ(run.status, 0) << command[0] << ": " << run.err;
  }
  EXPECT_EQ(names_in("DATA"),
            (std::vector<std::string>{"S0000ZR.DAT", "copy.DAT", "list.pdf"}));
}

}  // namespace
}  // namespace rlz::testing
