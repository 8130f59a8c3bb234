#include <algorithm>

#include "platform/files/indexed_database.h"

namespace rlz::files {

void IndexedFile::Database::settle_position(const Outcome& outcome, bool inclusive) {
  position_.valid = outcome.ok();
  position_.holds_record = false;
  if (!outcome.ok()) return;
  position_.key.assign(found_key_.begin(), found_key_.end());
  position_.inclusive = inclusive;
}

Outcome IndexedFile::Database::read_key(std::span<const char> key, std::span<char> record) {
  const Outcome outcome = find(StartRelation::kEqual, key, record);
  settle_position(outcome, false);
  return outcome;
}

Outcome IndexedFile::Database::start(StartRelation relation, std::span<const char> key) {
  // A start leaves the record area as it was: it only finds where the next read begins.
  const Outcome outcome = find(relation, key, {});
  settle_position(outcome, true);
  if (outcome.ok()) {
    position_.record.swap(found_record_);
    position_.holds_record = true;
  }
  return outcome;
}

Outcome IndexedFile::Database::read_adjacent(bool forward, std::span<char> record) {
  if (!position_.valid) return {FileStatus::kNoPosition, "no valid position to read from"};
  if (position_.holds_record && position_.record.size() == record.size()) {
    std::copy(position_.record.begin(), position_.record.end(), record.begin());
    position_.holds_record = false;
    position_.inclusive = false;
    return {};
  }
  StartRelation relation;
  if (forward) {
    relation = position_.inclusive ? StartRelation::kNotLess : StartRelation::kGreater;
  } else {
    relation = position_.inclusive ? StartRelation::kNotGreater : StartRelation::kLess;
  }
  const Outcome outcome = find(relation, position_.key, record);
  if (outcome.status == FileStatus::kNoRecord) {
    position_.valid = false;
    return {FileStatus::kAtEnd, {}};
  }
  // Any other failure keeps the position, so that the read can be tried again.
  if (outcome.ok()) settle_position(outcome, false);
  return outcome;
}

}  // namespace rlz::files
