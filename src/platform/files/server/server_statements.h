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
constexpr const char* kCommitSql = "COMMIT";
constexpr const char* kLockBoundSql = "SET lock_timeout = 1500";

// By StartRelation: the nearest key on the relation's side, that side's nearest first.
#define RLZ_FIND(where, order) \
  "SELECT key, record FROM rlz630_records WHERE file = $1 AND key " where " $2" order
#define RLZ_FIND_EQUAL RLZ_FIND("=", "")
#define RLZ_FIND_GREATER RLZ_FIND(">", " ORDER BY key LIMIT 1")
#define RLZ_FIND_NOT_LESS RLZ_FIND(">=", " ORDER BY key LIMIT 1")
#define RLZ_FIND_LESS RLZ_FIND("<", " ORDER BY key DESC LIMIT 1")
#define RLZ_FIND_NOT_GREATER RLZ_FIND("<=", " ORDER BY key DESC LIMIT 1")
constexpr std::array<const char*, 5> kFindSql = {
    RLZ_FIND_EQUAL, RLZ_FIND_GREATER, RLZ_FIND_NOT_LESS, RLZ_FIND_LESS, RLZ_FIND_NOT_GREATER};

// A file's keys from $2 on, in the byte order that its records are read in, $3 (int4) at most.
#define RLZ_KEYS_FROM \
  "SELECT key FROM rlz630_records WHERE file = $1 AND key >= $2 ORDER BY key LIMIT $3::int4"
constexpr const char* kKeysFromSql = RLZ_KEYS_FROM;

// An event whose first statement is a read sends it alone in a transaction of its own, with its
// COMMIT, so that a look-up costs one round trip. When the event goes on, its transaction reads
// the same again first and fails unless it finds what the lone read found: the whole event is
// then as if read in that transaction. What was found goes as one bytea, each field of each row
// as its length (4 bytes) and its bytes, in the order of the read's answer. The failure's text is
// built from what was read, so the server cannot fold it away before it has read.
#define RLZ_IMAGE(field) "int4send(length(" field ")) || " field
#define RLZ_UNCHANGED(read_now, found_then)                                                \
  "SELECT CASE WHEN found = " found_then                                                   \
  "::bytea THEN NULL ELSE CAST(left(found::text, 0) ||"                                    \
  " 'what the event read has changed since' AS date) END FROM (SELECT coalesce((" read_now \
  "), ''::bytea) AS found) AS now"
#define RLZ_FOUND_UNCHANGED(find)                                                                  \
  RLZ_UNCHANGED("SELECT " RLZ_IMAGE("key") " || " RLZ_IMAGE("record") " FROM (" find ") AS found", \
                "$3")
constexpr std::array<const char*, 5> kFoundUnchangedSql = {
    RLZ_FOUND_UNCHANGED(RLZ_FIND_EQUAL), RLZ_FOUND_UNCHANGED(RLZ_FIND_GREATER),
    RLZ_FOUND_UNCHANGED(RLZ_FIND_NOT_LESS), RLZ_FOUND_UNCHANGED(RLZ_FIND_LESS),
    RLZ_FOUND_UNCHANGED(RLZ_FIND_NOT_GREATER)};
constexpr const char* kKeysUnchangedSql = RLZ_UNCHANGED(
    "SELECT string_agg(" RLZ_IMAGE("key") ", ''::bytea ORDER BY key) FROM (" RLZ_KEYS_FROM
                                          ") AS found",
    "$4");
constexpr const char* kChangedSinceReadState = "22007";  // what the check fails with
#undef RLZ_FOUND_UNCHANGED
#undef RLZ_UNCHANGED
#undef RLZ_IMAGE
#undef RLZ_KEYS_FROM
#undef RLZ_FIND_NOT_GREATER
#undef RLZ_FIND_LESS
#undef RLZ_FIND_NOT_LESS
#undef RLZ_FIND_GREATER
#undef RLZ_FIND_EQUAL
#undef RLZ_FIND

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

}  // namespace rlz::files::server::statements
