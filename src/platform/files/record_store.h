#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files/file_status.h"
#include "platform/files/file_types.h"

namespace rlz::files {

// One open indexed file as its record manager keeps it: records of raw bytes under unique keys,
// in the byte order of the keys. Every operation between two end_event() calls belongs to one
// transaction, begun by the first of them; when a manager cannot begin or continue that
// transaction it refuses the rest of the event, so a refused event changes nothing.
//
// Positions for sequential reads, open modes and the status item are the indexed file's
// business, the same for every manager.
class RecordStore {
 public:
  virtual ~RecordStore() = default;

  // The record nearest `key` on the side that `relation` names (the key itself for kEqual),
  // its key to `found_key` and its bytes to `found_record`; kNoRecord when there is none.
  virtual Outcome find(StartRelation relation, std::span<const char> key,
                       std::vector<char>& found_key, std::vector<char>& found_record) = 0;
  // kDuplicateKey when the key is taken.
  virtual Outcome insert(std::span<const char> key, std::span<const char> record) = 0;
  // kNoRecord when no record has the key.
  virtual Outcome update(std::span<const char> key, std::span<const char> record) = 0;
  virtual Outcome erase(std::span<const char> key) = 0;

  // Commits the event's transaction, if one was begun; one that fails to commit is rolled back.
  virtual Outcome end_event() = 0;
};

// What an open came to: the store when it succeeded.
struct OpenedStore {
  Outcome outcome;
  std::unique_ptr<RecordStore> store;
};

}  // namespace rlz::files
