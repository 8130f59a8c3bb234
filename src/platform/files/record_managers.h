#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/change_history.h"
#include "platform/files/file_types.h"
#include "platform/files/record_store.h"

namespace rlz::files {

// Opens the indexed file of records of `layout` that a space-padded name item names, with the
// record manager that the name selects. `path_for_messages` gets the file as run-time messages
// name it, also when the open fails.
[[nodiscard]] OpenedStore open_record_store(std::string_view name_item, OpenMode mode,
                                            const RecordLayout& layout,
                                            std::string& path_for_messages);

// The change history of the indexed file of records of `layout` that `name_item` names, read by
// the record manager that the name selects, oldest first, without changing the file. A file that
// has never been opened for writing since there is a history has an empty one.
[[nodiscard]] Outcome read_change_history(std::string_view name_item, const RecordLayout& layout,
                                          std::vector<RecordChange>& changes);

}  // namespace rlz::files
