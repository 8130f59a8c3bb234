/*
 * Reads records by key and in key order, keeping its place between calls as a key. Queries go
 * through find() into found_key_ and found_record_; a successful read copies the record to the
 * program's area, and settle_position() notes its key for the next sequential read. A start only
 * notes the place and holds the record back for that read.
 */
#include <algorithm>
#include <string>

#include "platform/files/indexed_file.h"

namespace rlz::files {

Outcome IndexedFile::find(StartRelation relation, std::span<const char> key) {
  const Outcome outcome = store_->find(relation, key, found_key_, found_record_);
  // Checked before any copy, since record_area_ has room for exactly record_length bytes.
  if (outcome.ok() && found_record_.size() != layout_.record_length) {
    return {FileStatus::kIoError, "stored record of " + std::to_string(found_record_.size()) +
                                      " bytes where " + std::to_string(layout_.record_length) +
                                      " are expected"};
  }
  return outcome;
}

void IndexedFile::deliver_found_record() {
  std::copy(found_record_.begin(), found_record_.end(), record_area_.begin());
}

void IndexedFile::settle_position(const Outcome& outcome, bool inclusive) {
  position_.valid = outcome.ok();
  position_.holds_record = false;
  if (!outcome.ok()) return;
  position_.key.assign(found_key_.begin(), found_key_.end());
  position_.inclusive = inclusive;
}

Outcome IndexedFile::read_by_key() {
  const Outcome outcome = find(StartRelation::kEqual, key_in_area());
  if (outcome.ok()) deliver_found_record();
  settle_position(outcome, false);
  return outcome;
}

Outcome IndexedFile::start_at(StartRelation relation) {
  // A start leaves the record area as it was: it only finds where the next read begins.
  const Outcome outcome = find(relation, key_in_area());
  // Has to come before the record is held, because it clears holds_record.
  settle_position(outcome, true);
  if (outcome.ok()) {
    position_.record.swap(found_record_);
    position_.holds_record = true;
  }
  return outcome;
}

Outcome IndexedFile::read_adjacent(bool forward) {
  if (!position_.valid) return {FileStatus::kNoPosition, "no valid position to read from"};
  // The first read after a start gives the record found, in either direction. position_.key
  // already is that record's key, so clearing `inclusive` is enough to make the next read go
  // beyond it.
  if (position_.holds_record) {
    std::copy(position_.record.begin(), position_.record.end(), record_area_.begin());
    position_.holds_record = false;
    position_.inclusive = false;
    return {};
  }
  StartRelation relation;
  // With keys 10, 20, 30 and the position at 20, read_next() asks for kGreater and gets 30; if the
  // position is inclusive, as after a start whose held record was dropped, it asks for kNotLess
  // and gets 20.
  if (forward) {
    relation = position_.inclusive ? StartRelation::kNotLess : StartRelation::kGreater;
  } else {
    relation = position_.inclusive ? StartRelation::kNotGreater : StartRelation::kLess;
  }
  const Outcome outcome = find(relation, position_.key);
  if (outcome.status == FileStatus::kNoRecord) {
    // Once the end is reported, a further sequential read gives kNoPosition (46), not at end
    // again.
    position_.valid = false;
    return {FileStatus::kAtEnd, {}};
  }
  // Any other failure keeps the position, so that the read can be tried again.
  if (outcome.ok()) {
    deliver_found_record();
    settle_position(outcome, false);
  }
  return outcome;
}

}  // namespace rlz::files
