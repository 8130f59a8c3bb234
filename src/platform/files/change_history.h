#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_status.h"

namespace rlz::files {

// One add, replace or delete as the change history keeps it: raw record images, no meaning.
struct RecordChange {
  std::int64_t number = 0;
  std::string at;  // local time, "2026-12-16 20:31:05.123"
  std::string user;
  std::string host;
  std::string program;
  std::string key;
  std::optional<std::string> before;  // none for an add
  std::optional<std::string> after;   // none for a delete
};

// The change history of the indexed file of records of `layout` that `name_item` names, on this
// machine or on the server as the name selects, oldest first, read without changing the file. A
// file that has never been opened for writing since there is a history has an empty one.
[[nodiscard]] Outcome read_change_history(std::string_view name_item, const RecordLayout& layout,
                                          std::vector<RecordChange>& changes);

}  // namespace rlz::files
