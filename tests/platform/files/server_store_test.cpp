// The server record manager on a real PostgreSQL server: what an open comes to, raw bytes kept,
// one transaction per event, and the faults an office meets (a server that is down, refuses the
// login or the table, a foreign table, a lock held by another workstation, a lost connection).
#include "platform/files/server/server_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files_test_support.h"
#include "platform/files/change_identity.h"
#include "platform/files/server/server_history.h"
#include "platform/lang/runtime_messages.h"
#include "platform/lang/runtime_settings.h"
#include "server_store_fixture.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace rlz::files {
namespace {

using namespace std::chrono_literals;

// Two situations have to give the same status: no tables at all, and tables that hold only a file
// of another directory.
TEST_F(ServerStore, OpeningAFileThatIsNotThereGives35AndCreatesNothing) {
  EXPECT_EQ(open(OpenMode::kInputOutput).outcome.status, FileStatus::kNotFound);
  EXPECT_EQ(open(OpenMode::kInput).outcome.status, FileStatus::kNotFound);
  // Has to be checked before make_file below, which creates the tables.
  EXPECT_FALSE(tables_exist());

  // The tables now exist and hold the same file name under another directory, so a look-up by the
  // last part of the name alone would wrongly find it.
  make_file({"0001"}, 'a', "OTHER/S0000ZR.DAT");
  EXPECT_EQ(open(OpenMode::kInputOutput).outcome.status, FileStatus::kNotFound);
}

TEST_F(ServerStore, OutputCreatesTheFileAndKeepsOneThatIsThere) {
  make_file({"0001"});
  // kOutput creates a missing file but does not empty one that is there: the record from make_file
  // has to come back byte for byte.
  const OpenedStore opened = open(OpenMode::kOutput);
  ASSERT_EQ(opened.outcome.status, FileStatus::kOk);
  EXPECT_EQ(stored("0001"), std::string(record_of("0001", 'a').data(), kLength));
}

TEST_F(ServerStore, TwoDataDirectoriesAreTwoFiles) {
  make_file({"0001"}, 'a', "DATA/S0000ZR.DAT");
  make_file({"0001"}, 'b', "OTHER/S0000ZR.DAT");
  // Both files hold a key 0001, so only the fill byte at index 10 tells whose record came back. If
  // the second make_file had written over the first, this would be 'b'.
  EXPECT_EQ(stored("0001", "DATA/S0000ZR.DAT")[10], 'a');
  EXPECT_EQ(stored("0001", "OTHER/S0000ZR.DAT")[10], 'b');
}

TEST_F(ServerStore, KeysAndRecordsKeepEveryByte) {
  auto store = make_file({});
  // The length of 4 must be given: the key begins with a zero byte, and the string would end up
  // empty without it.
  const std::string key("\x00\x81\x5c\xff", 4);
  // The fill is a zero byte as well, so a record handled anywhere as a C string or as PostgreSQL
  // text would be cut or refused.
  std::vector<char> record = record_of(key, '\0');
  record[20] = '\x82';  // a CP932 lead byte and a backslash trail byte
  record[21] = '\x5c';
  ASSERT_TRUE(store->insert(bytes(key), record).ok());
  ASSERT_TRUE(store->end_event().ok());
  EXPECT_EQ(stored(key), std::string(record.begin(), record.end()));
}

TEST_F(ServerStore, FindsInKeyOrderOnEitherSide) {
  auto store = make_file({"0001", "0005", "0009"});
  struct Case {
    StartRelation relation;
    std::string_view key;
    std::string_view found;  // empty: no record
  };
  // The keys there are 0001, 0005 and 0009. From 0005, kLess steps back to the nearest key below,
  // 0001; from 0004, which is not there, kNotGreater also goes back to 0001, while kEqual finds
  // nothing. The keys at both ends have no neighbour further out.
  const Case cases[] = {
      {StartRelation::kEqual, "0005", "0005"},   {StartRelation::kEqual, "0004", ""},
      {StartRelation::kGreater, "0005", "0009"}, {StartRelation::kGreater, "0009", ""},
      {StartRelation::kNotLess, "0005", "0005"}, {StartRelation::kLess, "0005", "0001"},
      {StartRelation::kLess, "0001", ""},        {StartRelation::kNotGreater, "0004", "0001"},
      {StartRelation::kNotGreater, "0000", ""},
  };
  for (const Case& each : cases) {
    std::vector<char> key;
    std::vector<char> record;
    const Outcome outcome = store->find(each.relation, bytes(each.key), key, record);
    if (each.found.empty()) {
      EXPECT_EQ(outcome.status, FileStatus::kNoRecord) << each.key;
    } else {
      ASSERT_TRUE(outcome.ok()) << outcome.detail;
      EXPECT_EQ(std::string(key.begin(), key.end()), each.found);
      EXPECT_EQ(record.size(), kLength);
    }
  }
  // Look-ups belong to an event too, so it is ended even though nothing was changed.
  EXPECT_TRUE(store->end_event().ok());
}

TEST_F(ServerStore, ChangesTellATakenOrMissingKeyAndLeaveTheEventGoingOn) {
  auto store = make_file({"0001"});
  // The three refusals come first on purpose. In PostgreSQL a statement that fails, such as an
  // insert of a taken key, spoils its transaction until a rollback, so the two good changes after
  // them show that the refusals did no such harm.
  EXPECT_EQ(store->insert(bytes("0001"), record_of("0001", 'x')).status, FileStatus::kDuplicateKey);
  EXPECT_EQ(store->update(bytes("0002"), record_of("0002", 'x')).status, FileStatus::kNoRecord);
  EXPECT_EQ(store->erase(bytes("0002")).status, FileStatus::kNoRecord);
  EXPECT_TRUE(store->insert(bytes("0002"), record_of("0002", 'b')).ok());
  EXPECT_TRUE(store->update(bytes("0001"), record_of("0001", 'c')).ok());
  EXPECT_TRUE(store->end_event().ok());
  // The history expected below gives the key, then the fill byte before and after, with - for no
  // record: 0002:-b is the insert and 0001:ac the update. They stand in the order they were made,
  // not in key order.
  EXPECT_EQ(stored("0001")[10], 'c');
  EXPECT_EQ(stored("0002")[10], 'b');
  // Only what changed has its line of the history.
  EXPECT_EQ(history(), "0001:-a 0002:-b 0001:ac");
}

TEST_F(ServerStore, EveryChangeIsInTheHistoryWhenItsEventEndsAndNotBefore) {
  auto store = make_file({"0001", "0002"});
  ASSERT_TRUE(store->update(bytes("0001"), record_of("0001", 'b')).ok());
  ASSERT_TRUE(store->erase(bytes("0002")).ok());
  // Only the two inserts of make_file show so far. The update and the deletion wait in the open
  // transaction, and their history entries with them.
  EXPECT_EQ(history(), "0001:-a 0002:-a");
  ASSERT_TRUE(store->end_event().ok());
  EXPECT_EQ(history(), "0001:-a 0002:-a 0001:ab 0002:a-");
}

// The history is the server's: an office role may read it, not write it, and every change to
// the records is in it, an SQL shell's too, under the login role the server knows.
TEST_F(ServerStore, TheServerWritesTheHistoryAndNoOfficeRoleCanForgeOrBypassIt) {
  auto store = make_file({"0001", "0002"});
  // The role may change records but only read the history, yet its change below must be entered
  // there. The entry therefore cannot depend on the role's own right to write the table.
  run("GRANT SELECT, INSERT, UPDATE, DELETE ON rlz630_files, rlz630_records TO rlz_other;"
      "GRANT SELECT ON rlz630_history TO rlz_other");
  ::setenv("PGUSER", "rlz_other", 1);
  // libpq takes the login role from PGUSER, so this open logs in as rlz_other.
  OpenedStore opened = open(OpenMode::kInputOutput);
  ASSERT_TRUE(opened.store) << opened.outcome.detail;
  ASSERT_TRUE(opened.store->update(bytes("0001"), record_of("0001", 'b')).ok());
  ASSERT_TRUE(opened.store->end_event().ok());

  // A plain connection beside the store plays the SQL shell: first it tries to write the history
  // itself, then it changes a record behind the program's back.
  auto office = connect_as("rlz_other");
  PGresult* forged = PQexec(office.get(),
                            "INSERT INTO rlz630_history (file, os_user, host, program, key)"
                            " SELECT name, 'boss', 'h', 'p', '0002' FROM rlz630_files");
  EXPECT_EQ(PQresultStatus(forged), PGRES_FATAL_ERROR);
  // 42501 is PostgreSQL's code for insufficient privilege, so the insert failed for want of the
  // right and not through a mistake in the statement.
  EXPECT_STREQ(PQresultErrorField(forged, PG_DIAG_SQLSTATE), "42501");
  PQclear(forged);
  // SQL counts bytes from 1, so position 11 is the fill byte that the tests read as index 10.
  rlz::testing::run_sql(office.get(),
                        "UPDATE rlz630_records SET record = overlay(record placing 'c' from 11)"
                        " WHERE key = '0002'");

  EXPECT_EQ(history(), "0001:-a 0002:-a 0001:ab 0002:ac");
  // Changes 1 and 2 are the inserts of make_file. The store's entry has both the login role and
  // the program's user; the shell gave no user, so nothing follows its slash.
  EXPECT_EQ(answer_of("SELECT string_agg(login_role || '/' || os_user, ' ' ORDER BY change)"
                      " FROM rlz630_history WHERE change > 2"),
            "rlz_other/" + change_identity().user + " rlz_other/");
  std::vector<RecordChange> changes;
  ASSERT_TRUE(read_server_change_history(kName, changes).ok());
  ASSERT_EQ(changes.size(), 4U);
  // The user is shown as the role with the program's user in brackets, or as the role alone when
  // no such user was given. What a client says of itself never stands without the role the server
  // knows.
  EXPECT_EQ(changes[2].user, "rlz_other (" + change_identity().user + ")");
  EXPECT_EQ(changes[3].user, "rlz_other");
}

// A master whose history the workstations wrote (an earlier version) is brought up to the
// server's history by its owner's first open for writing; an office role may read it meanwhile
// but not change it, since the history would not hold the change as the server's.
TEST_F(ServerStore, AnEarlierVersionsHistoryIsBroughtUpByTheOwnerAndRefusesOthersWriting) {
  make_file({"0001"});
  // Takes the tables back to the older shape, in which the office role needs INSERT on the history
  // because it writes the entries itself. The trigger goes before the function, since PostgreSQL
  // does not drop a function that a trigger still uses.
  run("DROP TRIGGER rlz630_history_of_records ON rlz630_records;"
      "DROP FUNCTION rlz630_write_history();"
      "ALTER TABLE rlz630_history DROP COLUMN login_role;"
      "GRANT SELECT, INSERT, UPDATE, DELETE ON rlz630_files, rlz630_records TO rlz_other;"
      "GRANT SELECT, INSERT ON rlz630_history TO rlz_other");
  ::setenv("PGUSER", "rlz_other", 1);
  EXPECT_EQ(open(OpenMode::kInput).outcome.status, FileStatus::kOk);
  std::vector<RecordChange> changes;
  // Reading has to cope with a history that has no login_role column yet.
  ASSERT_TRUE(read_server_change_history(kName, changes).ok());
  EXPECT_EQ(changes.size(), 1U);
  EXPECT_EQ(open(OpenMode::kInputOutput).outcome.status, FileStatus::kNoPermission);

  ::setenv("PGUSER", "rlz", 1);
  // This open changes the tables, so it has to come before the office role's second try. The same
  // open by that role was refused just above and succeeds below with no further grant.
  OpenedStore owners = open(OpenMode::kInputOutput);
  ASSERT_EQ(owners.outcome.status, FileStatus::kOk) << owners.outcome.detail;
  ::setenv("PGUSER", "rlz_other", 1);
  OpenedStore office = open(OpenMode::kInputOutput);
  ASSERT_EQ(office.outcome.status, FileStatus::kOk) << office.outcome.detail;
  ASSERT_TRUE(office.store->update(bytes("0001"), record_of("0001", 'b')).ok());
  ASSERT_TRUE(office.store->end_event().ok());
  EXPECT_EQ(history(), "0001:-a 0001:ab");
  // The entry from before the change leaves an empty place ahead of the comma. string_agg skips
  // NULL, so the added column has to hold empty text for old entries, not NULL.
  EXPECT_EQ(answer_of("SELECT string_agg(login_role, ',' ORDER BY change) FROM rlz630_history"),
            ",rlz_other");
}

TEST_F(ServerStore, FilesMadeBeforeThereWasAHistoryGainItAtTheFirstOpenForWriting) {
  make_file({"0001"});
  run("DROP TABLE rlz630_history");
  // Reading works without a history and must not create one; the table appears only with the open
  // for writing below.
  EXPECT_EQ(open(OpenMode::kInput).outcome.status, FileStatus::kOk);
  EXPECT_FALSE(tables_exist("rlz630_history"));
  OpenedStore opened = open(OpenMode::kInputOutput);
  ASSERT_EQ(opened.outcome.status, FileStatus::kOk);
  EXPECT_TRUE(tables_exist("rlz630_history"));
  ASSERT_TRUE(opened.store->update(bytes("0001"), record_of("0001", 'b')).ok());
  ASSERT_TRUE(opened.store->end_event().ok());
  // The insert made by make_file went with the dropped table, so the history starts at the update
  // and nothing is made up for older records.
  EXPECT_EQ(history(), "0001:ab");
}

TEST_F(ServerStore, TheHistoryIsReadOldestFirstByNumber) {
  auto store = make_file({});
  char code[8];
  // Each insert is an event of its own. Twelve of them take the numbers to two digits, where an
  // order by text would put 10 before 9.
  for (int i = 0; i < 12; ++i) {
    std::snprintf(code, sizeof code, "%04d", i);
    ASSERT_TRUE(store->insert(bytes(code), record_of(code, 'a')).ok());
    ASSERT_TRUE(store->end_event().ok());
  }
  std::vector<RecordChange> changes;
  ASSERT_TRUE(read_server_change_history(kName, changes).ok());
  ASSERT_EQ(changes.size(), 12U);
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_LT(changes[i - 1].number, changes[i].number) << i;
  }
}

// The program cuts a name to 64 bytes after it has added the server's suffix: a data directory
// one byte too long must not send the master to a local file.
TEST_F(ServerStore, ANameThatLostItsServerSuffixToTheCutIsRefusedAndNoLocalFileIsMade) {
  test_support::TempDir directory;
  lang::select_record_manager(lang::RecordManager::kServer);
  // The backslash, file name and suffix take 17 bytes. With 47 before them the name is exactly 64
  // and fits; 48 makes 65 and cuts the suffix to ,BTR; 52 makes 69 and loses the suffix whole,
  // leaving what looks like a plain local name.
  for (const std::size_t length : {std::size_t{47}, std::size_t{48}, std::size_t{52}}) {
    std::string data_directory = directory.path() + "/";
    // Fills the path with d up to the exact length. This needs the temporary path and its slash to
    // be no longer than that, as resize would cut a longer one.
    data_directory.resize(length, 'd');
    // The directory has to exist: without it no local file could be made, and the check that it is
    // empty would prove nothing.
    std::filesystem::create_directories(data_directory);
    std::string name = data_directory + "\\S0000ZR.DAT,BTRV";
    // Does both jobs of the fixed 64-byte field: pads a shorter name with blanks and cuts a longer
    // one.
    name.resize(64, ' ');
    test_support::Master master;
    const Condition opened = master.file.open(OpenMode::kOutput, name, OnFailure::kReturn);
    if (length == 47) {
      EXPECT_EQ(opened, Condition::kNone) << length;
      master.file.close();
      continue;
    }
    EXPECT_EQ(master.status_text(), "31") << length;
    // Stops the test here if no failure was noted, since the next line looks inside it.
    ASSERT_TRUE(lang::last_file_failure());
    EXPECT_NE(lang::last_file_failure()->detail.find("at most 47"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(data_directory)) << length;
  }
  lang::select_record_manager(lang::RecordManager::kLocal);
}

TEST_F(ServerStore, AnEventIsSeenByOthersOnlyWhenItEnds) {
  auto store = make_file({"0001"});
  ASSERT_TRUE(store->erase(bytes("0001")).ok());
  // stored() looks from outside the event. PostgreSQL shows others only what is committed, so the
  // erased record is still there for them.
  EXPECT_FALSE(stored("0001").empty());
  ASSERT_TRUE(store->end_event().ok());
  EXPECT_TRUE(stored("0001").empty());
}

// An event learns the file's keys a run at a time from the first it needs; statuses must hold
// before, within and beyond the runs, in a file of more keys than one run holds.
TEST_F(ServerStore, ChangesTellTheirStatusAcrossTheRunsOfKeysAnEventLearns) {
  OpenedStore made = open(OpenMode::kOutput);
  ASSERT_TRUE(made.store);
  char code[8];
  // The keys run from 0000 to 4999, all inserted in one event. The leading zeros make their byte
  // order the same as their number order.
  for (int i = 0; i < 5000; ++i) {
    std::snprintf(code, sizeof code, "%04d", i);
    ASSERT_TRUE(made.store->insert(bytes(code), record_of(code, 'a')).ok());
  }
  ASSERT_TRUE(made.store->end_event().ok());

  // The first change of this event is at 0100, so 4900 lies far ahead of the first key learned and
  // 0050 lies before it. Both must still be known as taken.
  auto store = open(OpenMode::kInputOutput).store;
  EXPECT_TRUE(store->erase(bytes("0100")).ok());
  EXPECT_EQ(store->insert(bytes("4900"), record_of("4900", 'x')).status, FileStatus::kDuplicateKey);
  EXPECT_EQ(store->insert(bytes("0050"), record_of("0050", 'x')).status, FileStatus::kDuplicateKey);
  EXPECT_TRUE(store->insert(bytes("5000"), record_of("5000", 'b')).ok());
  EXPECT_TRUE(store->update(bytes("4999"), record_of("4999", 'b')).ok());
  // The server still has 0100, as the deletion above is not committed. The status has to count the
  // event's own changes on top of the keys it learned, here and in the insert that follows.
  EXPECT_EQ(store->erase(bytes("0100")).status, FileStatus::kNoRecord);
  EXPECT_TRUE(store->insert(bytes("0100"), record_of("0100", 'b')).ok());
  ASSERT_TRUE(store->end_event().ok());
  EXPECT_EQ(stored("0100")[10], 'b');
  // The refused insert of 4900 must leave the old record, while 0100, deleted and inserted again
  // in one event, ends with its new one.
  EXPECT_EQ(stored("4900")[10], 'a');
  EXPECT_EQ(stored("4999")[10], 'b');
  EXPECT_EQ(stored("5000")[10], 'b');
}

// A browse step finds the next record and reads it again by its key: both reads see one moment,
// whatever another workstation does between them.
TEST_F(ServerStore, ARecordReadTwiceInOneEventIsTheSameBothTimes) {
  auto store = make_file({"0001", "0002"});
  std::vector<char> found_key;
  std::vector<char> found_record;
  // Finds 0002, the first key above 0001. This read also fixes the moment that the rest of the
  // event sees.
  ASSERT_TRUE(store->find(StartRelation::kGreater, bytes("0001"), found_key, found_record).ok());
  // Has no condition, so it changes 0002 as well, and it is committed before the second read.
  run("UPDATE rlz630_records SET record = overlay(record placing 'x' from 11)");
  ASSERT_TRUE(store->find(StartRelation::kEqual, bytes("0002"), found_key, found_record).ok());
  EXPECT_EQ(found_record, record_of("0002", 'a'));
  EXPECT_TRUE(store->end_event().ok());
}

// A change's status comes from the keys the event learned; another workstation that changes
// the record after that must make the event fail as a whole, never store a change on a wrong
// status.
struct ChangedMeanwhile {
  // Also becomes the name of the test, so it may hold only letters, digits and underscores.
  std::string_view situation;
  const char* other_workstation;  // what another workstation does to record 0002 meanwhile
  // A plain function pointer, so the lambdas of the table can capture nothing and get the store as
  // their argument.
  Outcome (*change)(RecordStore& store);
};

// Google Test finds this by the type of its argument and prints the situation in place of the raw
// bytes of the struct.
void PrintTo(const ChangedMeanwhile& c, std::ostream* out) { *out << c.situation; }

class ServerStoreChangedMeanwhile : public ServerStore,
                                    public ::testing::WithParamInterface<ChangedMeanwhile> {};

TEST_P(ServerStoreChangedMeanwhile, RefusesTheWholeEventAndKeepsTheOtherChange) {
  auto store = make_file({"0001"});
  // 0000 sorts before 0001 and 0002, so the keys learned from it onwards take in the place where
  // the other workstation makes its change.
  ASSERT_TRUE(store->insert(bytes("0000"), record_of("0000", 'c')).ok());  // learns the keys
  run(GetParam().other_workstation);
  // Still answers ok, because the status comes from the keys learned before the other workstation
  // acted. The clash shows only when the event ends.
  ASSERT_TRUE(GetParam().change(*store).ok());
  const Outcome outcome = store->end_event();
  EXPECT_EQ(outcome.status, FileStatus::kLocked);
  EXPECT_EQ(outcome.cause, lang::FailureCause::kChangedSinceRead);
  // Nobody else touched 0000, yet its insert has to go with the rest of the event.
  EXPECT_TRUE(stored("0000").empty());
}

// The first statement selects without a condition and still adds just one row: it sees only 0001,
// as the event's 0000 is not committed. A second committed record in the file would make it insert
// 0002 twice and fail.
const ChangedMeanwhile kChangedMeanwhile[] = {
    {"InsertedMeanwhile",
     "INSERT INTO rlz630_records (file, key, record)"
     " SELECT file, '0002', overlay(record placing '0002' from 1) FROM rlz630_records",
     [](RecordStore& store) { return store.insert(bytes("0002"), record_of("0002", 'b')); }},
    {"DeletedMeanwhileThenUpdated", "DELETE FROM rlz630_records WHERE key = '0001'",
     [](RecordStore& store) { return store.update(bytes("0001"), record_of("0001", 'b')); }},
    {"DeletedMeanwhileThenDeleted", "DELETE FROM rlz630_records WHERE key = '0001'",
     [](RecordStore& store) { return store.erase(bytes("0001")); }},
};

INSTANTIATE_TEST_SUITE_P(Table, ServerStoreChangedMeanwhile, ::testing::ValuesIn(kChangedMeanwhile),
                         [](const ::testing::TestParamInfo<ChangedMeanwhile>& info) {
                           return std::string(info.param.situation);
                         });

// --- faults ---------------------------------------------------------------------------------

TEST_F(ServerStore, AServerThatIsDownIsNot35) {
  // libpq takes an absolute path in PGHOST as the directory of a Unix socket. This one is empty,
  // so connecting fails at once and without the network.
  rlz::testing::TempDir nowhere;
  ::setenv("PGHOST", nowhere.path().c_str(), 1);
  // kOutput is tried as well, since a server that cannot be reached must not pass for a file still
  // to be created.
  for (const OpenMode mode : {OpenMode::kInputOutput, OpenMode::kOutput}) {
    const Outcome outcome = open(mode).outcome;
    EXPECT_EQ(outcome.status, FileStatus::kIoError);
    EXPECT_EQ(outcome.cause, lang::FailureCause::kServerUnreachable);
    EXPECT_NE(outcome.detail.find("connection"), std::string::npos) << outcome.detail;
  }
}

TEST_F(ServerStore, AWrongPasswordIsRefusedAndNeverShown) {
  rlz::testing::TempDir home;
  const std::string password_file = home.file("pgpass");
  {
    std::FILE* file = std::fopen(password_file.c_str(), "w");
    // The fields are host, port, database, role and password, and a star fits anything, so the
    // line applies to the role rlz_password on any server. libpq ignores the file if others can
    // read it, hence the 0600 below.
    std::fputs("*:*:*:rlz_password:wrong-secret-word\n", file);
    std::fclose(file);
  }
  ::chmod(password_file.c_str(), 0600);
  ::setenv("PGPASSFILE", password_file.c_str(), 1);
  ::setenv("PGUSER", "rlz_password", 1);
  const Outcome outcome = open(OpenMode::kOutput).outcome;
  EXPECT_EQ(outcome.status, FileStatus::kNoPermission);
  EXPECT_EQ(outcome.cause, lang::FailureCause::kServerRefused);
  EXPECT_EQ(outcome.detail.find("wrong-secret-word"), std::string::npos) << outcome.detail;
  EXPECT_FALSE(tables_exist());
}

TEST_F(ServerStore, APasswordTypedIntoTheHostSettingIsNeverShown) {
  ::setenv("PGHOST", "right-password-typed-here.invalid", 1);
  // Names under .invalid never resolve. libpq's own message for such a host repeats the name, so
  // it cannot be passed on as it is.
  const Outcome outcome = open(OpenMode::kInputOutput).outcome;
  EXPECT_EQ(outcome.cause, lang::FailureCause::kServerUnreachable);
  EXPECT_EQ(outcome.detail.find("right-password"), std::string::npos) << outcome.detail;
}

TEST_F(ServerStore, ARoleWithoutRightsOnTheTablesIsRefused) {
  make_file({"0001"});
  ::setenv("PGUSER", "rlz_other", 1);
  for (const OpenMode mode : {OpenMode::kInputOutput, OpenMode::kOutput, OpenMode::kInput}) {
    EXPECT_EQ(open(mode).outcome.status, FileStatus::kNoPermission);
  }
  // SELECT on these two tables is enough for reading; no right on the history is needed for it.
  run("GRANT SELECT ON rlz630_files, rlz630_records TO rlz_other");
  EXPECT_EQ(open(OpenMode::kInput).outcome.status, FileStatus::kOk);
  // The right to read alone must be told at the open, not at the first change.
  EXPECT_EQ(open(OpenMode::kInputOutput).outcome.status, FileStatus::kNoPermission);
  // The history is only ever added to: INSERT on it is all that writing needs.
  run("GRANT INSERT, UPDATE, DELETE ON rlz630_files, rlz630_records TO rlz_other;"
      "GRANT INSERT ON rlz630_history TO rlz_other");
  OpenedStore opened = open(OpenMode::kInputOutput);
  ASSERT_EQ(opened.outcome.status, FileStatus::kOk) << opened.outcome.detail;
  EXPECT_TRUE(opened.store->update(bytes("0001"), record_of("0001", 'b')).ok());
  EXPECT_TRUE(opened.store->end_event().ok());
  EXPECT_EQ(history(), "0001:-a 0001:ab");
}

TEST_F(ServerStore, ARoleThatMayNotCreateTablesGetsNo35) {
  ::setenv("PGUSER", "rlz_other", 1);
  // The tables are missing and the role cannot make them. The answer has to name the missing
  // right, not a missing file.
  EXPECT_EQ(open(OpenMode::kOutput).outcome.status, FileStatus::kNoPermission);
  EXPECT_FALSE(tables_exist());
}

TEST_F(ServerStore, TablesOfOurNamesThatAreNotOursAreRefusedAndLeftAlone) {
  // The names are the expected ones but the columns are not, so finding a table by its name is not
  // enough to accept it.
  run("CREATE TABLE rlz630_files (name text PRIMARY KEY, rows integer);"
      "CREATE TABLE rlz630_records (file text, key text, record text)");
  // kOutput matters most here: it creates what is missing, and must not build on tables that
  // belong to something else.
  for (const OpenMode mode : {OpenMode::kInputOutput, OpenMode::kOutput, OpenMode::kInput}) {
    EXPECT_EQ(open(mode).outcome.status, FileStatus::kWrongOrganisation);
  }
}

TEST_F(ServerStore, AnOlderSchemaWhoseHistoryTheRoleMayNotCreateIsRefusedForWritingOnly) {
  make_file({"0001"});
  // The owner drops the history, so an open for writing by rlz_other would have to create it
  // first, which that role may not do.
  run("DROP TABLE rlz630_history;"
      "GRANT SELECT, INSERT, UPDATE, DELETE ON rlz630_files, rlz630_records TO rlz_other");
  ::setenv("PGUSER", "rlz_other", 1);
  EXPECT_EQ(open(OpenMode::kInput).outcome.status, FileStatus::kOk);
  // Changes that the history would not hold are never made.
  EXPECT_EQ(open(OpenMode::kInputOutput).outcome.status, FileStatus::kNoPermission);
  EXPECT_FALSE(tables_exist("rlz630_history"));
}

TEST_F(ServerStore, AHistoryTableOfOurNameThatIsNotOursIsRefusedAndLeftAlone) {
  make_file({"0001"});
  run("DROP TABLE rlz630_history; CREATE TABLE rlz630_history (change integer, note text);"
      "INSERT INTO rlz630_history VALUES (1, 'theirs')");
  // A missing history does not hinder kInput, but a foreign one does, so all three modes are
  // refused here.
  for (const OpenMode mode : {OpenMode::kInputOutput, OpenMode::kOutput, OpenMode::kInput}) {
    EXPECT_EQ(open(mode).outcome.status, FileStatus::kWrongOrganisation);
  }
  // The row is still there, so the table was neither dropped and made again nor emptied.
  EXPECT_EQ(answer_of("SELECT note FROM rlz630_history"), "theirs");
}

TEST_F(ServerStore, ARecordOfTheWrongLengthOnTheServerGives30WhenRead) {
  make_file({"0001", "0002"});
  // Shortens only one of the two records, so that the other can show whether the file stays
  // usable.
  run("UPDATE rlz630_records SET record = substring(record from 1 for 49) WHERE key = '0001'");
  test_support::Master master;
  ASSERT_EQ(master.file.open(OpenMode::kInputOutput, "DATA\\S0000ZR.DAT,BTRV"), Condition::kNone);
  master.put("0001");
  EXPECT_EQ(master.file.read_key(OnFailure::kReturn), Condition::kOtherError);
  EXPECT_EQ(master.status_text(), "30");
  master.put("0002");
  // The fault belongs to the one record: the next read through the same open file succeeds.
  EXPECT_EQ(master.file.read_key(), Condition::kNone);
}

TEST_F(ServerStore, AServerRestartBetweenEventsGoesUnnoticed) {
  auto store = make_file({"0001"});
  // No event is open at this point, so nothing is lost with the connection and the store can
  // connect again without telling the caller.
  end_program_connections();  // what a restart does to them
  EXPECT_TRUE(store->insert(bytes("0002"), record_of("0002", 'b')).ok());
  EXPECT_TRUE(store->end_event().ok());
  EXPECT_FALSE(stored("0002").empty());
}

TEST_F(ServerStore, AConnectionLostInTheMiddleRefusesTheEventAndTheNextOneConnectsAgain) {
  auto store = make_file({"0001"});
  ASSERT_TRUE(store->erase(bytes("0001")).ok());
  // Here the deletion of 0001 is still pending, and the server rolls it back when the connection
  // ends. Connecting again in silence would commit 0003 without that deletion, half an event.
  end_program_connections();
  // Changes are answered at the event's end, which refuses the whole event.
  EXPECT_TRUE(store->insert(bytes("0003"), record_of("0003", 'c')).ok());
  EXPECT_EQ(store->end_event().status, FileStatus::kIoError);
  EXPECT_FALSE(stored("0001").empty());
  EXPECT_TRUE(stored("0003").empty());

  // The same store goes on without a new open: the refused event is over, and this change starts
  // the next one on a new connection.
  EXPECT_TRUE(store->insert(bytes("0004"), record_of("0004", 'd')).ok());
  EXPECT_TRUE(store->end_event().ok());
  EXPECT_FALSE(stored("0004").empty());
}

// Another workstation holds a lock on the record for 10 s.
class HeldLock {
 public:
  // Takes over the connection and leaves its transaction open, so the lock lasts as long as this
  // object. The key goes into the SQL text as it is and must hold no quote.
  HeldLock(rlz::testing::ServerConnection connection, std::string_view key)
      : connection_(std::move(connection)) {
    rlz::testing::run_sql(connection_.get(), "BEGIN; SELECT 1 FROM rlz630_records WHERE key = '" +
                                                 std::string(key) + "' FOR UPDATE");
  }
  // Ending the transaction is what lets the lock go.
  ~HeldLock() { rlz::testing::run_sql(connection_.get(), "ROLLBACK"); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  rlz::testing::ServerConnection connection_;
};

TEST_F(ServerStore, AChangeWaitsForAnotherLockAtMostTheBoundAndTheEventChangesNothing) {
  auto store = make_file({"0001", "0002"});
  HeldLock lock(connect_as(), "0002");
  // The deletion and the insert touch nothing that is locked. They come before the blocked update
  // to show that work already done is undone with it.
  ASSERT_TRUE(store->erase(bytes("0001")).ok());
  ASSERT_TRUE(store->insert(bytes("0003"), record_of("0003", 'c')).ok());
  ASSERT_TRUE(store->update(bytes("0002"), record_of("0002", 'x')).ok());
  // The changes are answered at the event's end: the update waits, then the whole event is
  // refused and nothing of it stays.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(store->end_event().status, FileStatus::kLocked);
  const auto waited = std::chrono::steady_clock::now() - before;
  // The lower bound proves that the event did wait for the lock and was not refused at once; the
  // upper one proves that the wait ends although the lock is still held.
  EXPECT_GE(waited, 1400ms);
  EXPECT_LT(waited, 5s);
  EXPECT_TRUE(stored("0003").empty());
  EXPECT_FALSE(stored("0001").empty());
}

TEST_F(ServerStore, ALookUpNeverWaitsForAWriter) {
  auto store = make_file({"0001"});
  HeldLock lock(connect_as(), "0001");
  const auto before = std::chrono::steady_clock::now();
  // A row locked FOR UPDATE holds up other writers but not a plain read, which gets the last
  // committed record.
  EXPECT_EQ(stored("0001")[10], 'a');
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST_F(ServerStore, AnEventNeverWritesOnTheStrengthOfAStaleRead) {
  auto store = make_file({"0001"});
  std::vector<char> key;
  std::vector<char> record;
  ASSERT_TRUE(store->find(StartRelation::kEqual, bytes("0001"), key, record).ok());
  // The record changes after this event has read it and before it writes. Writing on regardless
  // would wipe out the other workstation's change.
  run("UPDATE rlz630_records SET record = overlay(record placing 'other' from 10)");
  ASSERT_TRUE(store->update(bytes("0001"), record_of("0001", 'x')).ok());
  const Outcome outcome = store->end_event();
  EXPECT_EQ(outcome.status, FileStatus::kLocked);
  EXPECT_EQ(outcome.cause, lang::FailureCause::kChangedSinceRead);
  // Position 10 in SQL is index 9 here, and the text is five letters long.
  EXPECT_EQ(stored("0001").substr(9, 5), "other");
}

// Three workstations: bulk creation on one learns which codes exist and adds the missing 1113;
// meanwhile another deletes 2995 and a third then finds no 1113. No order of the three whole
// events explains 1113 stored and 2995 gone: bulk creation must be refused.
TEST_F(ServerStore, BulkCreationIsOneMomentInOneSerialOrderWithTheOtherWorkstations) {
  auto bulk = make_file({"1112", "1114", "2995"});
  auto deleting = open(OpenMode::kInputOutput).store;
  auto looking = open(OpenMode::kInput).store;
  ASSERT_TRUE(deleting && looking);
  // The first insert makes the event learn the keys. From then on it relies on 1112, 1114 and 2995
  // being there, though it adds only 1113.
  for (const std::string_view code : {"1112", "1113", "1114", "2995"}) {
    const Outcome added = bulk->insert(bytes(code), record_of(code, 'b'));
    EXPECT_EQ(added.status, code == "1113" ? FileStatus::kOk : FileStatus::kDuplicateKey);
  }
  ASSERT_TRUE(deleting->erase(bytes("2995")).ok());
  ASSERT_TRUE(deleting->end_event().ok());
  std::vector<char> key;
  std::vector<char> record;
  // 1113 is not committed yet, so this workstation cannot see it, and its event ends on that
  // answer.
  EXPECT_EQ(looking->find(StartRelation::kEqual, bytes("1113"), key, record).status,
            FileStatus::kNoRecord);
  EXPECT_TRUE(looking->end_event().ok());

  // Bulk creation saw 2995, so it comes before the deletion; the look-up began after the deletion
  // and saw no 1113, so it comes before bulk creation. That is a circle. No two events wrote the
  // same row, so a check for two writers of one record would not notice it.
  const Outcome outcome = bulk->end_event();
  EXPECT_EQ(outcome.status, FileStatus::kLocked) << outcome.detail;
  EXPECT_EQ(outcome.cause, lang::FailureCause::kChangedSinceRead);
  EXPECT_TRUE(stored("1113").empty());
  EXPECT_TRUE(stored("2995").empty());
}

// A policy or trigger on the server may make a change come to another count than the event
// asked for: nothing of the event may be committed then, however the event began.
TEST_F(ServerStore, AChangeTheServerDidNotMakeAsAskedCommitsNothingOfTheEvent) {
  auto store = make_file({"0101", "0102"});
  // Row security does not bind the owner of a table, so make_file and stored() see everything. For
  // rlz_other the first policy lets all rows through, and the restrictive one takes 0101 out for
  // updates: PostgreSQL then reports success with no row changed, not an error.
  run("GRANT SELECT, INSERT, UPDATE, DELETE ON rlz630_files, rlz630_records, rlz630_history"
      " TO rlz_other;"
      "ALTER TABLE rlz630_records ENABLE ROW LEVEL SECURITY;"
      "CREATE POLICY everything ON rlz630_records USING (true);"
      "CREATE POLICY hides_0101 ON rlz630_records AS RESTRICTIVE FOR UPDATE"
      " USING (key <> '0101')");
  ::setenv("PGUSER", "rlz_other", 1);
  OpenedStore opened = open(OpenMode::kInputOutput);
  ASSERT_TRUE(opened.store) << opened.outcome.detail;
  // This update is made as asked. It comes first to show that it does not survive the one after
  // it.
  ASSERT_TRUE(opened.store->update(bytes("0102"), record_of("0102", 'b')).ok());
  ASSERT_TRUE(opened.store->update(bytes("0101"), record_of("0101", 'b')).ok());
  const Outcome outcome = opened.store->end_event();
  EXPECT_EQ(outcome.cause, lang::FailureCause::kServerRefused) << outcome.detail;
  // The count of changed records is the only sign of trouble, so the message has to carry it.
  EXPECT_NE(outcome.detail.find("0 records"), std::string::npos) << outcome.detail;
  EXPECT_EQ(stored("0102")[10], 'a');
  EXPECT_EQ(history(), "0101:-a 0102:-a");
}

TEST_F(ServerStore, AStatementCancelledByTheServerRefusesTheEvent) {
  auto store = make_file({"0001", "0002"});
  HeldLock lock(connect_as(), "0002");
  ASSERT_TRUE(store->insert(bytes("0003"), record_of("0003", 'c')).ok());
  // end_event blocks this thread while it waits for the lock, so the cancelling has to come from
  // another. After 300 ms the wait has begun and is still well short of the 1400 ms that the lock
  // test counts on.
  std::thread canceller([this] {
    std::this_thread::sleep_for(300ms);
    cancel_waiting_statements();
  });
  ASSERT_TRUE(store->update(bytes("0002"), record_of("0002", 'x')).ok());
  const Outcome outcome = store->end_event();
  canceller.join();
  EXPECT_EQ(outcome.status, FileStatus::kIoError);
  // 57014 is PostgreSQL's code for a cancelled query. The status is kIoError and not kLocked,
  // since it was not the lock's time that ran out.
  EXPECT_NE(outcome.detail.find("57014"), std::string::npos) << outcome.detail;
  EXPECT_TRUE(stored("0003").empty());
}

// A look-up goes alone in a transaction of its own; when the server refuses it, nothing of
// that transaction may be left open for the next event.
TEST_F(ServerStore, ALookUpThatTheServerRefusedLeavesTheNextEventAsItWas) {
  auto store = make_file({"0001"});
  auto locker = connect_as();
  // LOCK TABLE without a mode takes the strongest lock, which holds up plain reads too; a lock on
  // the row alone would not stop the look-up.
  rlz::testing::run_sql(locker.get(), "BEGIN; LOCK TABLE rlz630_records");
  std::vector<char> found_key;
  std::vector<char> found_record;
  EXPECT_EQ(store->find(StartRelation::kEqual, bytes("0001"), found_key, found_record).status,
            FileStatus::kLocked);
  // The refused look-up left nothing to commit, so ending the event is no failure.
  EXPECT_TRUE(store->end_event().ok());
  rlz::testing::run_sql(locker.get(), "ROLLBACK");
  // If the failed transaction were still open, PostgreSQL would refuse every statement in it, this
  // look-up included.
  EXPECT_TRUE(store->find(StartRelation::kEqual, bytes("0001"), found_key, found_record).ok());
  EXPECT_TRUE(store->end_event().ok());
}

}  // namespace
}  // namespace rlz::files
