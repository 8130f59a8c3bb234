/*
 * Carries out the program's operations on one RecordStore, which store_ holds exactly while the
 * file is open. Reads, starts and changes first ask allows() whether the mode permits them, then
 * go to the store and end in complete(), which fills the status item and answers the condition.
 * Work done in the store belongs to the current event until end_event(), close() or the destructor
 * ends it.
 */
#include "platform/files/indexed_file.h"

#include <cassert>
#include <utility>

#include "platform/files/record_managers.h"

namespace rlz::files {

// Only a view of the program's area is kept, cut to record_length, so the tail of a longer area is
// left alone.
IndexedFile::IndexedFile(Layout layout, std::span<char> record_area, StatusItem status)
    : layout_(layout), record_area_(record_area.first(layout.record_length)), status_(status) {
  // The key may reach the record's very end: length 100, offset 90 and key length 10 pass, as 90 +
  // 10 <= 100.
  assert(record_area.size() >= layout.record_length && layout.key_length > 0 &&
         layout.key_offset + layout.key_length <= layout.record_length);
}

IndexedFile::~IndexedFile() {
  // The program's status item may already be gone: report, but do not fill it.
  if (!store_) return;
  // Ended explicitly, so that a commit that fails can still be reported.
  const Outcome outcome = store_->end_event();
  if (!outcome.ok()) report_failure("CLOSE", path_, outcome);
}

bool IndexedFile::is_open() const { return store_ != nullptr; }

// A file that is not open counts as one in the wrong mode: the status is 47, 48 or 49 by the kind
// of access, while kNotOpen (42) comes from close().
Outcome IndexedFile::allows(Access access) const {
  switch (access) {
    case Access::kRead:
      if (!store_ || mode_ == OpenMode::kOutput) {
        return {FileStatus::kNotOpenForReading, "not open for input or input-output"};
      }
      break;
    case Access::kWrite:
      if (!store_ || mode_ == OpenMode::kInput) {
        return {FileStatus::kNotOpenForWriting, "not open for output or input-output"};
      }
      break;
    case Access::kChange:
      if (!store_ || mode_ != OpenMode::kInputOutput) {
        return {FileStatus::kNotOpenForChange, "not open for input-output"};
      }
      break;
  }
  return {};
}

std::span<const char> IndexedFile::key_in_area() const {
  return record_area_.subspan(layout_.key_offset, layout_.key_length);
}

Condition IndexedFile::open(OpenMode mode, std::string_view name_item, OnFailure on_failure) {
  // A second open leaves the store, mode and position alone, and its message names the file
  // already open rather than the one asked for.
  if (store_) {
    return complete(status_, {FileStatus::kAlreadyOpen, "already open"}, on_failure, "OPEN", path_);
  }
  std::string path;
  std::unique_ptr<RecordStore> opened_ahead = ahead_.take(name_item, mode, path);
  OpenedStore opened = opened_ahead ? OpenedStore{{}, std::move(opened_ahead)}
                                    : open_record_store(name_item, mode, layout_, path);
  // Members change only on success; after a failure the file stays closed and the local `path`
  // serves the message.
  if (opened.outcome.ok()) {
    store_ = std::move(opened.store);
    mode_ = mode;
    path_ = path;
    // A position from the previous time the file was open must not carry over: a sequential read
    // before any start or keyed read gives kNoPosition (46).
    position_ = {};
  }
  return complete(status_, opened.outcome, on_failure, "OPEN", path);
}

void IndexedFile::open_ahead(OpenMode mode, std::string_view name_item, IfMissing if_missing) {
  ahead_.begin(name_item, mode, layout_, if_missing);
}

Condition IndexedFile::close(OnFailure on_failure) {
  if (!store_) {
    return complete(status_, {FileStatus::kNotOpen, "not open"}, on_failure, "CLOSE", {});
  }
  // The event ends before the store goes, because its outcome becomes the status of the close. The
  // file counts as closed even when that outcome is a failure.
  const Outcome outcome = store_->end_event();
  store_.reset();
  // Empties path_ but keeps the name for complete().
  const std::string path = std::exchange(path_, {});
  return complete(status_, outcome, on_failure, "CLOSE", path);
}

Condition IndexedFile::read_key(OnFailure on_failure) {
  Outcome outcome = allows(Access::kRead);
  if (outcome.ok()) outcome = read_by_key();
  return complete(status_, outcome, on_failure, "READ", path_);
}

Condition IndexedFile::start(StartRelation relation, OnFailure on_failure) {
  Outcome outcome = allows(Access::kRead);
  if (outcome.ok()) outcome = start_at(relation);
  return complete(status_, outcome, on_failure, "START", path_);
}

Condition IndexedFile::read_next(OnFailure on_failure) {
  Outcome outcome = allows(Access::kRead);
  if (outcome.ok()) outcome = read_adjacent(true);
  return complete(status_, outcome, on_failure, "READ NEXT", path_);
}

Condition IndexedFile::read_previous(OnFailure on_failure) {
  Outcome outcome = allows(Access::kRead);
  if (outcome.ok()) outcome = read_adjacent(false);
  return complete(status_, outcome, on_failure, "READ PREVIOUS", path_);
}

Condition IndexedFile::write(OnFailure on_failure) {
  Outcome outcome = allows(Access::kWrite);
  if (outcome.ok()) {
    // The record held since a start may be outdated once the file changes, so the next sequential
    // read must query again. The key stays: after a start that found 10, a write and then
    // read_next() still begin at 10 itself.
    position_.holds_record = false;
    outcome = store_->insert(key_in_area(), record_area_);
  }
  return complete(status_, outcome, on_failure, "WRITE", path_);
}

Condition IndexedFile::rewrite(OnFailure on_failure) {
  Outcome outcome = allows(Access::kChange);
  if (outcome.ok()) {
    position_.holds_record = false;
    // The key bytes now in the area pick the record, not the record last read, so altering them
    // after a read addresses another one.
    outcome = store_->update(key_in_area(), record_area_);
  }
  return complete(status_, outcome, on_failure, "REWRITE", path_);
}

Condition IndexedFile::erase(OnFailure on_failure) {
  Outcome outcome = allows(Access::kChange);
  if (outcome.ok()) {
    position_.holds_record = false;
    // The position survives the erase: after reading and erasing key 20, read_next() looks for the
    // first key above 20.
    outcome = store_->erase(key_in_area());
  }
  return complete(status_, outcome, on_failure, "DELETE", path_);
}

// The position's key outlives the event, so a sequential read can go on after the commit. A commit
// that fails is only reported; the status item keeps what the last operation put there.
void IndexedFile::end_event() {
  if (!store_) return;
  position_.holds_record = false;  // another process may change the file between events
  const Outcome outcome = store_->end_event();
  if (!outcome.ok()) report_failure("COMMIT", path_, outcome);
}

void IndexedFile::close_at_stop() {
  // The test spares a file that is not open the "not open" message of close().
  if (store_) close(OnFailure::kDefaultHandling);
}

}  // namespace rlz::files
