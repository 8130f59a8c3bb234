#include "platform/files/indexed_file.h"

#include <cassert>
#include <string>
#include <utility>

#include "platform/files/file_name.h"
#include "platform/files/file_status.h"
#include "platform/files/indexed_database.h"

namespace rlz::files {
namespace {

std::span<const char> key_of(std::span<const char> record, const IndexedFile::Layout& layout) {
  return record.subspan(layout.key_offset, layout.key_length);
}

}  // namespace

IndexedFile::IndexedFile(Layout layout, std::span<char> record_area, StatusItem status)
    : layout_(layout), record_area_(record_area.first(layout.record_length)), status_(status) {
  assert(record_area.size() >= layout.record_length && layout.key_length > 0 &&
         layout.key_offset + layout.key_length <= layout.record_length);
}

IndexedFile::~IndexedFile() {
  // The program's status item may already be gone: report, but do not fill it.
  if (!database_) return;
  const Outcome outcome = database_->end_event();
  if (!outcome.ok()) report_failure("CLOSE", database_->path(), outcome);
}

bool IndexedFile::is_open() const { return database_ != nullptr; }

Condition IndexedFile::open(OpenMode mode, std::string_view name_item, OnFailure on_failure) {
  if (database_) {
    return complete(status_, {FileStatus::kAlreadyOpen, "already open"}, on_failure, "OPEN",
                    database_->path());
  }
  const auto path = host_path_of(name_item);
  if (!path) {
    return complete(status_, {FileStatus::kBadName, "no usable file name"}, on_failure, "OPEN",
                    name_item);
  }
  auto database = std::make_unique<Database>(*path, mode);
  const Outcome outcome = database->open();
  if (outcome.ok()) database_ = std::move(database);
  return complete(status_, outcome, on_failure, "OPEN", *path);
}

Condition IndexedFile::close(OnFailure on_failure) {
  if (!database_) {
    return complete(status_, {FileStatus::kNotOpen, "not open"}, on_failure, "CLOSE", {});
  }
  const Outcome outcome = database_->end_event();
  const std::string path = database_->path();
  database_.reset();
  return complete(status_, outcome, on_failure, "CLOSE", path);
}

Condition IndexedFile::read_key(OnFailure on_failure) {
  Outcome outcome = Database::allows(database_.get(), Database::Access::kRead);
  if (outcome.ok()) {
    outcome = database_->read_key(key_of(record_area_, layout_), record_area_);
  }
  return complete(status_, outcome, on_failure, "READ", Database::path_of(database_.get()));
}

Condition IndexedFile::start(StartRelation relation, OnFailure on_failure) {
  Outcome outcome = Database::allows(database_.get(), Database::Access::kRead);
  if (outcome.ok()) {
    outcome = database_->start(relation, key_of(record_area_, layout_));
  }
  return complete(status_, outcome, on_failure, "START", Database::path_of(database_.get()));
}

Condition IndexedFile::read_next(OnFailure on_failure) {
  Outcome outcome = Database::allows(database_.get(), Database::Access::kRead);
  if (outcome.ok()) outcome = database_->read_adjacent(true, record_area_);
  return complete(status_, outcome, on_failure, "READ NEXT", Database::path_of(database_.get()));
}

Condition IndexedFile::read_previous(OnFailure on_failure) {
  Outcome outcome = Database::allows(database_.get(), Database::Access::kRead);
  if (outcome.ok()) outcome = database_->read_adjacent(false, record_area_);
  return complete(status_, outcome, on_failure, "READ PREVIOUS",
                  Database::path_of(database_.get()));
}

Condition IndexedFile::write(OnFailure on_failure) {
  Outcome outcome = Database::allows(database_.get(), Database::Access::kWrite);
  if (outcome.ok()) {
    outcome = database_->insert(key_of(record_area_, layout_), record_area_);
  }
  return complete(status_, outcome, on_failure, "WRITE", Database::path_of(database_.get()));
}

Condition IndexedFile::rewrite(OnFailure on_failure) {
  Outcome outcome = Database::allows(database_.get(), Database::Access::kChange);
  if (outcome.ok()) {
    outcome = database_->update(key_of(record_area_, layout_), record_area_);
  }
  return complete(status_, outcome, on_failure, "REWRITE", Database::path_of(database_.get()));
}

Condition IndexedFile::erase(OnFailure on_failure) {
  Outcome outcome = Database::allows(database_.get(), Database::Access::kChange);
  if (outcome.ok()) {
    outcome = database_->erase(key_of(record_area_, layout_));
  }
  return complete(status_, outcome, on_failure, "DELETE", Database::path_of(database_.get()));
}

void IndexedFile::end_event() {
  if (!database_) return;
  const Outcome outcome = database_->end_event();
  if (!outcome.ok()) report_failure("COMMIT", database_->path(), outcome);
}

void IndexedFile::close_at_stop() {
  if (database_) close(OnFailure::kDefaultHandling);
}

}  // namespace rlz::files
