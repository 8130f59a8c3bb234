#pragma once

#include <array>

// The statements the server record manager sends; every value goes as a bound parameter.
namespace rlz::files::server::statements {

// SERIALIZABLE: every read of an event sees one snapshot, a write to a record that another
// workstation changed after it fails instead of overwriting that change, and every event,
// bulk creation's many writes and a look-up alike, is explained by one serial order of whole
// events: the server refuses the event that would break it (a serialization failure, told as
// a change since read). Readers never wait for writers; a writer waits for another's lock at
// most the bound, as on a local file.
constexpr const char* kBeginWritingSql = "BEGIN ISOLATION LEVEL SERIALIZABLE";
constexpr const char* kBeginReadingSql = "BEGIN ISOLATION LEVEL SERIALIZABLE READ ONLY";
constexpr const char* kLockBoundSql = "SET lock_timeout = 1500";

// By StartRelation: the nearest key on the relation's side, that side's nearest first.
constexpr std::array<const char*, 5> kFindSql = {
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key = $2",
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key > $2 ORDER BY key LIMIT 1",
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key >= $2 ORDER BY key LIMIT 1",
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key < $2"
    " ORDER BY key DESC LIMIT 1",
    "SELECT key, record FROM rlz630_records WHERE file = $1 AND key <= $2"
    " ORDER BY key DESC LIMIT 1",
};
// Each change and its line of the change history in one statement: the same transaction, and
// no round trip more than the change alone. The history's line count is the change's, and the
// statement fails unless it is the count the event asked for: a policy or a trigger on the
// server that changes fewer records makes the event fail before its COMMIT, which then commits
// nothing. The check's text is built from the count, so the server cannot fold it away before
// the count is known.
#define RLZ_CHECKED_COUNT(expected)            \
  " SELECT CASE WHEN count(*) = " expected     \
  " THEN count(*) ELSE CAST(count(*)::text ||" \
  " ' records changed where " expected " were asked for' AS bigint) END FROM logged"
constexpr const char* kCountCheckState = "22P02";  // what the check fails with

// Records added one after another go as one statement: their keys and records as two arrays,
// each record with its line of the history in the order they were added. A key taken by
// another workstation after the event's snapshot fails the statement as a change since read,
// not as a taken key.
constexpr const char* kInsertSql =
    "WITH new AS (SELECT key, record, n FROM unnest($2::bytea[], $3::bytea[])"
    "  WITH ORDINALITY AS new(key, record, n)),"
    " done AS (INSERT INTO rlz630_records (file, key, record)"
    "  SELECT $1, key, record FROM new ORDER BY n ON CONFLICT DO NOTHING RETURNING key, record),"
    " logged AS (INSERT INTO rlz630_history"
    "  (file, os_user, host, program, key, record_before, record_after)"
    "  SELECT $1, $4::text, $5::text, $6::text, done.key, NULL::bytea, done.record"
    "  FROM done JOIN new ON new.key = done.key ORDER BY new.n RETURNING 1)" RLZ_CHECKED_COUNT(
        "cardinality($2::bytea[])");
// The record before comes from the event's snapshot; one changed by another workstation since
// fails the update instead, as without the history.
constexpr const char* kUpdateSql =
    "WITH old AS (SELECT key, record FROM rlz630_records WHERE file = $1 AND key = $2),"
    " done AS (UPDATE rlz630_records r SET record = $3 FROM old"
    "  WHERE r.file = $1 AND r.key = old.key RETURNING r.key, old.record AS before, r.record),"
    " logged AS (INSERT INTO rlz630_history"
    "  (file, os_user, host, program, key, record_before, record_after)"
    "  SELECT $1, $4::text, $5::text, $6::text, key, before, record FROM done RETURNING "
    "1)" RLZ_CHECKED_COUNT("1");
constexpr const char* kEraseSql =
    "WITH done AS (DELETE FROM rlz630_records WHERE file = $1 AND key = $2 RETURNING key, record),"
    " logged AS (INSERT INTO rlz630_history"
    "  (file, os_user, host, program, key, record_before, record_after)"
    "  SELECT $1, $3::text, $4::text, $5::text, key, record, NULL::bytea FROM done RETURNING "
    "1)" RLZ_CHECKED_COUNT("1");
#undef RLZ_CHECKED_COUNT

// A file's keys from $2 on, in the byte order that its records are read in, $3 (int4) at most.
constexpr const char* kKeysFromSql =
    "SELECT key FROM rlz630_records WHERE file = $1 AND key >= $2 ORDER BY key LIMIT $3::int4";

}  // namespace rlz::files::server::statements
