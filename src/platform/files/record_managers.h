#pragma once

#include <string>
#include <string_view>

#include "platform/files/file_types.h"
#include "platform/files/record_store.h"

namespace rlz::files {

// Opens the indexed file of records of `layout` that a space-padded name item names, with the
// record manager that the name selects. `path_for_messages` gets the file as run-time messages
// name it, also when the open fails.
[[nodiscard]] OpenedStore open_record_store(std::string_view name_item, OpenMode mode,
                                            const RecordLayout& layout,
                                            std::string& path_for_messages);

}  // namespace rlz::files
