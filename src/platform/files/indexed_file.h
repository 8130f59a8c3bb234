#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_status.h"
#include "platform/files/file_types.h"
#include "platform/files/opening_ahead.h"
#include "platform/files/record_store.h"
#include "platform/lang/runtime.h"

namespace rlz::files {

// An indexed file of fixed-length records with one unique key, kept by the record manager that
// its name selects. The record area and the status item belong to the program; every operation
// takes its key or record from the area, puts what it read there, and fills the status item.
// Open modes, the position for sequential reads and the record length are checked here, the
// same for every manager.
//
// The operations between two end_event() calls form one transaction, begun by the first of them.
class IndexedFile final : public lang::RuntimeFile {
 public:
  using Layout = RecordLayout;

  IndexedFile(Layout layout, std::span<char> record_area, StatusItem status);
  ~IndexedFile();
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;

  Condition open(OpenMode mode, std::string_view name_item,
                 OnFailure on_failure = OnFailure::kDefaultHandling);
  Condition close(OnFailure on_failure = OnFailure::kDefaultHandling);
  // Begins the open that open(mode, name_item) will ask for on a thread of its own; that open
  // then takes what it found when it succeeded, and opens as usual otherwise. Nothing in the
  // program's items changes before open() is called.
  void open_ahead(OpenMode mode, std::string_view name_item,
                  IfMissing if_missing = IfMissing::kFail);

  Condition read_key(OnFailure on_failure = OnFailure::kDefaultHandling);
  Condition start(StartRelation relation, OnFailure on_failure = OnFailure::kDefaultHandling);
  Condition read_next(OnFailure on_failure = OnFailure::kDefaultHandling);
  Condition read_previous(OnFailure on_failure = OnFailure::kDefaultHandling);

  Condition write(OnFailure on_failure = OnFailure::kDefaultHandling);
  Condition rewrite(OnFailure on_failure = OnFailure::kDefaultHandling);
  Condition erase(OnFailure on_failure = OnFailure::kDefaultHandling);

  [[nodiscard]] bool is_open() const;

  // Commits the transaction of the event, if one was begun.
  void end_event() override;
  void close_at_stop() override;

 private:
  enum class Access { kRead, kWrite, kChange };

  // Where the next sequential read starts: at `key` itself (just after a start) or beyond it.
  // Positions are keys, so a record deleted in between does not break them. Just after a start,
  // the record it found is held as well, so the read that follows needs no second query while
  // nothing has changed the file since.
  struct Position {
    std::vector<char> key;
    std::vector<char> record;
    bool valid = false;
    bool inclusive = false;
    bool holds_record = false;
  };

  // kOk when the file is open in a mode that allows `access`, else the status that says not.
  [[nodiscard]] Outcome allows(Access access) const;
  [[nodiscard]] std::span<const char> key_in_area() const;

  // Reading by key and sequentially; each leaves the position that the next sequential read
  // starts from.
  Outcome read_by_key();
  Outcome start_at(StartRelation relation);
  Outcome read_adjacent(bool forward);
  // The record nearest `key` on the side of `relation`, to found_key_ and found_record_; a
  // stored record of another length than the layout's is a failure.
  Outcome find(StartRelation relation, std::span<const char> key);
  // A read or start that succeeded leaves the position at the record it found; one that
  // failed leaves none.
  void settle_position(const Outcome& outcome, bool inclusive);
  void deliver_found_record();

  Layout layout_;
  std::span<char> record_area_;
  StatusItem status_;
  std::unique_ptr<RecordStore> store_;
  OpeningAhead ahead_;
  OpenMode mode_ = OpenMode::kInput;
  std::string path_;  // as the messages name the file; empty while it is not open
  std::vector<char> found_key_;
  std::vector<char> found_record_;
  Position position_;
};

}  // namespace rlz::files
