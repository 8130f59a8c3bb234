#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "platform/files/file_types.h"
#include "platform/lang/runtime.h"

namespace rlz::files {

// An indexed file of fixed-length records with one unique key, stored as an SQLite database.
// The record area and the status item belong to the program; every operation takes its key or
// record from the area, puts what it read there, and fills the status item.
//
// The operations between two end_event() calls form one transaction, begun by the first of them.
class IndexedFile final : public lang::RuntimeFile {
 public:
  struct Layout {
    std::size_t record_length;
    std::size_t key_offset;
    std::size_t key_length;
  };

  IndexedFile(Layout layout, std::span<char> record_area, StatusItem status);
  ~IndexedFile();
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;

  Condition open(OpenMode mode, std::string_view name_item,
                 OnFailure on_failure = OnFailure::kDefaultHandling);
  Condition close(OnFailure on_failure = OnFailure::kDefaultHandling);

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
  class Database;
  Layout layout_;
  std::span<char> record_area_;
  StatusItem status_;
  std::unique_ptr<Database> database_;
};

}  // namespace rlz::files
