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
// What the workstation says it is, for the history lines that the server writes for the event's
// changes: set for the event's transaction alone.
constexpr const char* kClaimSql =
    "SELECT set_config('rlz630.os_user', $1::text, true), set_config('rlz630.host', $2::text,"
    " true), set_config('rlz630.program', $3::text, true)";

// Each change fails unless it changed as many records as the event asked for: a policy or a
// trigger on the server that changes fewer makes the event fail before its COMMIT, which then
// commits nothing. The check's text is built from the count, so the server cannot fold it away
// before the count is known.
#define RLZ_CHECKED_COUNT(expected)            \
  " SELECT CASE WHEN count(*) = " expected     \
  " THEN count(*) ELSE CAST(count(*)::text ||" \
  " ' records changed where " expected " were asked for' AS bigint) END FROM done"
constexpr const char* kCountCheckState = "22P02";  // what the check fails with

// Records added one after another go as one statement: their keys and records as two arrays,
// added in that order. A key taken by another workstation after the event's snapshot fails the
// statement as a change since read, not as a taken key.
constexpr const char* kInsertSql =
    "WITH new AS (SELECT key, record, n FROM unnest($2::bytea[], $3::bytea[])"
    "  WITH ORDINALITY AS new(key, record, n)),"
    " done AS (INSERT INTO rlz630_records (file, key, record)"
    "  SELECT $1, key, record FROM new ORDER BY n ON CONFLICT DO NOTHING RETURNING "
    "1)" RLZ_CHECKED_COUNT("cardinality($2::bytea[])");
// A record changed by another workstation since the event's snapshot fails the update.
constexpr const char* kUpdateSql =
    "WITH done AS (UPDATE rlz630_records SET record = $3 WHERE file = $1 AND key = $2"
    " RETURNING 1)" RLZ_CHECKED_COUNT("1");
constexpr const char* kEraseSql =
    "WITH done AS (DELETE FROM rlz630_records WHERE file = $1 AND key = $2 RETURNING "
    "1)" RLZ_CHECKED_COUNT("1");
#undef RLZ_CHECKED_COUNT

// A file's keys from $2 on, in the byte order that its records are read in, $3 (int4) at most.
constexpr const char* kKeysFromSql =
    "SELECT key FROM rlz630_records WHERE file = $1 AND key >= $2 ORDER BY key LIMIT $3::int4";

}  // namespace rlz::files::server::statements
